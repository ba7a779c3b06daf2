/*
 * Builds the module list through an installed factory and drives it through the component's
 * lifecycle, from creation in Awake to release in OnDestroy. The factory must be installed before
 * Awake, because the list is built there and not again.
 */
#include "shell/ModuleManager.h"

#include "host/Scheduler.h"
#include "host/Time.h"

namespace {
// A function-local static is constructed on first use, so a factory can be installed even during
// another file's static initialisation.
std::function<ModuleManager::ModuleList()>& Factory() {
    static std::function<ModuleManager::ModuleList()> factory;
    return factory;
}
}  // namespace

void ModuleManager::SetModuleFactory(std::function<ModuleList()> factory) {
    Factory() = std::move(factory);
}

void ModuleManager::InitModule() {
    // Without a factory the list is empty and the hooks do nothing.
    moduleList = Factory() ? Factory()() : ModuleList{};
}

void ModuleManager::Awake() {
    MonoSingleton::Awake();
    InitModule();
    // Every module gets Initial before the first OnAwake, so an OnAwake can rely on the other
    // modules being initialised.
    for (auto& m : moduleList) m->Initial();
    if (!moduleList.empty()) ForEach<IAwake>([](IAwake& m) { m.OnAwake(); });
}

void ModuleManager::Start() {
    ForEach<IStart>([](IStart& m) { m.OnStart(); });
    // OnActive follows all OnStart calls, delayed by the current frame's length; without a scene
    // it is not scheduled.
    if (host::Scene* scene = viewObject()->scene())
        scene->scheduler().After(this, host::Time::deltaTime(), [this] { Active(); });
}

void ModuleManager::Active() {
    ForEach<IActive>([](IActive& m) { m.OnActive(); });
}

void ModuleManager::Update() {
    const float dt = host::Time::deltaTime();
    ForEach<IUpdate>([dt](IUpdate& m) { m.OnUpdate(dt); });
}

void ModuleManager::LateUpdate() {
    const float dt = host::Time::deltaTime();
    ForEach<ILaterUpdate>([dt](ILaterUpdate& m) { m.OnLaterUpdate(dt); });
    // The host has one GUI pass a frame, after the frame's late hooks.
    ForEach<IOnGUI>([](IOnGUI& m) { m.OnGUI(); });
}

void ModuleManager::FixedUpdate() {
    const float step = host::Time::fixedDeltaTime();
    ForEach<IFixedUpdate>([step](IFixedUpdate& m) { m.OnFixedUpdate(step); });
}

void ModuleManager::OnDestroy() {
    // All modules are released before any is destroyed, so a Release can still reach another
    // module.
    for (auto& m : moduleList) m->Release();
    moduleList.clear();
    MonoSingleton::OnDestroy();
}
