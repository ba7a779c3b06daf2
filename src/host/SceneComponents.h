#pragma once
// Components of the 3D and media side: Camera, MeshRenderer with its materials, VideoPlayer
// and WebView. They hold the data; the renderer, the video and web back ends act on it.
#include <memory>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Event.h"
#include "host/Math.h"
#include "host/Picture.h"

namespace host {

class Camera : public Component {
  public:
    float fieldOfView = 60;
    bool orthographic = false;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor = Color(0.96f, 0.96f, 0.96f, 1);
    float depth = 0;
    RenderTexturePtr targetTexture;

    // The first enabled camera of the current scene, in scene order.
    static Camera* main();
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
};
using MeshPtr = std::shared_ptr<Mesh>;

struct Material {
    std::string name;
    Color color = Color::White();
    PicturePtr mainTexture;
    PicturePtr normalMap;
    float metallic = 0;
    float roughness = 0.6f;
    Vec2 tiling{1, 1};
};
using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer : public Component {
  public:
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    MaterialPtr material() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(MaterialPtr m) {
        if (materials.empty()) {
            materials.push_back(std::move(m));
        } else {
            materials.front() = std::move(m);
        }
    }
};

class VideoPlayer : public Component {
  public:
    std::string url;
    bool playOnAwake = false;
    bool isLooping = false;
    RenderTexturePtr targetTexture;
    Event<> prepareCompleted;
    Event<> loopPointReached;

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double time = 0;
    double length = 0;
    void Play() {
        playing_ = true;
        paused_ = false;
    }
    void Pause() {
        if (playing_) paused_ = true;
    }
    void Stop() {
        playing_ = paused_ = false;
        time = 0;
    }
    void Start() override {
        if (playOnAwake && !url.empty()) Play();
    }

  private:
    bool playing_ = false;
    bool paused_ = false;
};

class WebView : public Component {
  public:
    std::string url;
    std::string html;
    Event<const std::string&> onLoaded;
    void Load(const std::string& address) {
        url = address;
        html.clear();
        ++version_;
    }
    void LoadHtml(const std::string& content) {
        html = content;
        url.clear();
        ++version_;
    }
    // Changes whenever something new was asked to load (the back end watches it).
    unsigned version() const { return version_; }

  private:
    unsigned version_ = 0;
};

}  // namespace host
