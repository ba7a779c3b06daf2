#pragma once
// The tile views of later screens that pagers fill: the collections view, the search view and
// the colour-card view. Each is reached only through the operations its pagers use; the screen
// that implements one attaches itself while it lives (Attach when created, Detach when
// destroyed), and a pager whose view is not attached fills nothing. Main thread only.
#include <memory>
#include <string>

#include "service/JsonData.h"

namespace browse {

template <class View>
class AttachedView {
  public:
    static View* Attached() { return attached_; }
    static void Attach(View* view) { attached_ = view; }
    // Only the attached view detaches: one that goes away never takes a newer one with it.
    static void Detach(const View* view) {
        if (attached_ == view) attached_ = nullptr;
    }

  private:
    static inline View* attached_ = nullptr;
};

// The collections view: collected patterns, samples and colour cards.
class CollectionView : public AttachedView<CollectionView> {
  public:
    virtual ~CollectionView() = default;
    virtual void UpdateImageHuaWen() = 0;
    virtual void DownImageHuaWen(const std::string& address,
                                 const std::shared_ptr<JsonData::MaterialModel>& pattern) = 0;
    virtual void UpdateImageYangPin() = 0;
    virtual void DownImageYangPin(const std::string& address,
                                  const std::shared_ptr<JsonData::MaterialModel>& sample) = 0;
    virtual void InitColorCard() = 0;
    virtual void AddColorCardImageHuaWen(const std::shared_ptr<JsonData::ColorData>& card) = 0;
};

// The search view: sample and pattern results.
class SearchView : public AttachedView<SearchView> {
  public:
    virtual ~SearchView() = default;
    virtual void UpdateImage() = 0;
    virtual void DownYangPin(const std::string& address,
                             const std::shared_ptr<JsonData::MaterialModel>& sample) = 0;
    virtual void DownHuaWen(const std::string& address,
                            const std::shared_ptr<JsonData::MaterialModel>& pattern) = 0;
};

// The colour-card view.
class ColorCardView : public AttachedView<ColorCardView> {
  public:
    virtual ~ColorCardView() = default;
    virtual void Init() = 0;
    virtual void FreshScorllImageData(const std::shared_ptr<JsonData::ColorData>& card) = 0;
};

}  // namespace browse
