#pragma once
// The module manager: owns the modules and forwards the host's lifecycle calls to the modules
// that implement the matching hook interface.
#include <functional>
#include <memory>
#include <vector>

#include "shell/Modules.h"
#include "shell/MonoSingleton.h"

class ModuleManager : public MonoSingleton<ModuleManager> {
  public:
    using ModuleList = std::vector<std::unique_ptr<AModuleBase>>;

    std::vector<std::unique_ptr<AModuleBase>> moduleList;

    // The first module in list order that is a T, or none.
    template <class T>
    static T* GetModule() {
        ModuleManager* m = GetInstance();
        if (!m) return nullptr;
        for (auto& module : m->moduleList)
            if (auto* t = dynamic_cast<T*>(module.get())) return t;
        return nullptr;
    }

    void Initial() {}
    void InvokeMethod(const std::function<void()>& callback, float time) {
        (void)callback;
        (void)time;
    }
    void Active();

    // What InitModule puts in the list: one new NoteManager. The catalogue browsing module
    // installs it (the shell does not depend on it); tests install their own.
    static void SetModuleFactory(std::function<ModuleList()> factory);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    void InitModule();
    template <class I, class F>
    void ForEach(F&& f) {
        for (size_t i = 0; i < moduleList.size(); ++i)
            if (auto* m = dynamic_cast<I*>(moduleList[i].get())) f(*m);
    }
};
