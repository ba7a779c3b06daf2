#pragma once
// Modules: plain objects owned by the module manager, with optional lifecycle hook interfaces.
#include <memory>

class AModuleBase {
  public:
    virtual ~AModuleBase() = default;
    virtual void Initial() {}
    virtual void Release() {}
};

// A module type T: the last constructed module of the type is its instance.
template <class T>
class AModuleBaseOf : public AModuleBase {
  public:
    // The derived part is not built yet while this constructor runs: keep the base pointer
    // and convert when asked.
    AModuleBaseOf() { instance = this; }
    ~AModuleBaseOf() override {
        if (instance == this) instance = nullptr;
    }
    static T* GetInstance() { return static_cast<T*>(instance); }

  private:
    static inline AModuleBaseOf* instance = nullptr;
};

struct IAwake {
    virtual ~IAwake() = default;
    virtual void OnAwake() = 0;
};
struct IStart {
    virtual ~IStart() = default;
    virtual void OnStart() = 0;
};
struct IActive {
    virtual ~IActive() = default;
    virtual void OnActive() = 0;
};
struct IUpdate {
    virtual ~IUpdate() = default;
    virtual void OnUpdate(float deltatime) = 0;
};
struct IFixedUpdate {
    virtual ~IFixedUpdate() = default;
    virtual void OnFixedUpdate(float fixedtime) = 0;
};
struct ILaterUpdate {
    virtual ~ILaterUpdate() = default;
    virtual void OnLaterUpdate(float deltatime) = 0;
};
struct IOnGUI {
    virtual ~IOnGUI() = default;
    virtual void OnGUI() = 0;
};
