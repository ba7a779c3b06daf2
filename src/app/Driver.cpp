#include "app/Driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "host/Graphics.h"
#include "host/InputField.h"
#include "platform/Log.h"

namespace app {
namespace {

std::string Quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

nlohmann::json NodeOf(host::ViewObject* o) {
    nlohmann::json j;
    j["name"] = o->name();
    j["active"] = o->activeSelf();
    j["shown"] = o->activeInHierarchy();
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : o->components()) {
        if (c->type() && !c->type()->name.empty()) {
            components.push_back(c->type()->name);
        } else {
            components.push_back(typeid(*c).name());
        }
    }
    j["components"] = std::move(components);
    if (o->isRect()) {
        host::Rect r = o->WorldRect();
        j["rect"] = {r.x, r.y, r.width, r.height};
    }
    if (auto* field = o->GetComponent<host::InputField>()) {
        j["text"] = field->text();
    } else if (auto* text = o->GetComponent<host::Text>()) {
        j["text"] = text->text;
    }
    if (o->childCount() > 0) {
        nlohmann::json children = nlohmann::json::array();
        for (host::ViewObject* c : o->children()) children.push_back(NodeOf(c));
        j["children"] = std::move(children);
    }
    return j;
}

}  // namespace

std::string DumpTree(host::Scene& scene) {
    nlohmann::json roots = nlohmann::json::array();
    for (host::ViewObject* r : scene.roots()) roots.push_back(NodeOf(r));
    nlohmann::json doc;
    doc["screen"] = {scene.screenSize().x, scene.screenSize().y};
    doc["roots"] = std::move(roots);
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string WriteTree(host::Scene& scene, const std::string& file) {
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + file + ": " + std::strerror(errno);
        out << DumpTree(scene);
        if (!out.flush()) return "cannot write " + file + ": " + std::strerror(errno);
    }
    if (std::rename(part.c_str(), file.c_str()) != 0)
        return "cannot write " + file + ": " + std::strerror(errno);
    return {};
}

Driver::Driver(Script script, host::Scene& scene, host::UserActions& user, DriverHooks hooks)
    : script_(std::move(script)), scene_(scene), user_(user), hooks_(std::move(hooks)) {
    if (script_.steps.empty()) state_ = State::Finished;
}

void Driver::Fail(const Step& step, const std::string& what) {
    error_ = StepFailure(script_, step, what);
    state_ = State::Failed;
}

bool Driver::WaitHolds(const Step& step, std::string* found) {
    host::ViewObject* o = host::FindByPath(scene_, step.path);
    switch (step.kind) {
        case StepKind::WaitShown:
            if (!o) {
                *found = "no object at " + Quoted(step.path);
                return false;
            }
            *found = Quoted(step.path) + " is hidden";
            return o->activeInHierarchy();
        case StepKind::WaitHidden:
            *found = Quoted(step.path) + " is shown";
            return !o || !o->activeInHierarchy();
        case StepKind::WaitText: {
            auto text = user_.TextOf(step.path);
            if (!text) {
                *found =
                    o ? Quoted(step.path) + " shows no text" : "no object at " + Quoted(step.path);
                return false;
            }
            *found = "found " + Quoted(*text);
            return *text == step.text;
        }
        default:
            return true;
    }
}

Driver::State Driver::Advance() {
    if (state_ != State::Running) return state_;
    if (next_ >= script_.steps.size()) return state_ = State::Finished;
    const Step& step = script_.steps[next_];
    const double now = hooks_.now ? hooks_.now() : 0;
    auto done = [&] {
        waiting_ = false;
        ++next_;
        if (next_ >= script_.steps.size()) state_ = State::Finished;
        return state_;
    };
    host::ActionResult result;
    switch (step.kind) {
        case StepKind::Click:
            result = user_.Click(step.path);
            break;
        case StepKind::Type:
            result = user_.Type(step.path, step.text);
            break;
        case StepKind::Key:
            user_.PressKey(step.key);
            break;
        case StepKind::Drag:
            result = user_.Drag(step.path, {step.dx, step.dy});
            break;
        case StepKind::Wheel:
            result = user_.Wheel(step.path, step.amount);
            break;
        case StepKind::WaitShown:
        case StepKind::WaitHidden:
        case StepKind::WaitText: {
            if (!waiting_) {
                waiting_ = true;
                deadline_ = now + step.seconds;
            }
            std::string found;
            if (WaitHolds(step, &found)) return done();
            if (now >= deadline_) {
                Fail(step, found + " after " + FormatSeconds(step.seconds));
                return state_;
            }
            return state_;
        }
        case StepKind::Sleep:
            if (!waiting_) {
                waiting_ = true;
                deadline_ = now + step.seconds;
            }
            if (now >= deadline_) return done();
            return state_;
        case StepKind::Screenshot: {
            std::string e =
                hooks_.screenshot ? hooks_.screenshot(step.path) : "screenshots need a window";
            if (!e.empty()) result = host::ActionResult::Fail(e);
            break;
        }
        case StepKind::DumpTree:
            if (std::string e = WriteTree(scene_, step.path); !e.empty())
                result = host::ActionResult::Fail(e);
            break;
        case StepKind::Quit:
            if (hooks_.quit) hooks_.quit();
            done();
            return state_ = State::Finished;
    }
    if (!result) {
        Fail(step, result.error);
        return state_;
    }
    platform::Log::Info("script: " + script_.file + ":" + std::to_string(step.line) + ": " +
                        step.source);
    return done();
}

}  // namespace app
