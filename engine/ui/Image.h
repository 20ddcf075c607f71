#pragma once
// A coloured rectangle, optionally textured, optionally filled only in part:
//   Horizontal  fillOrigin 0 from the left, 1 from the right
//   Vertical    fillOrigin 0 from the bottom, 1 from the top
//   Radial360   a sweep about the centre starting at fillOrigin 0 bottom, 1 right, 2 top, 3 left,
//               clockwise unless `fillClockwise` is false
// `fillAmount` 0..1 is the shown part; the texture is cut with the rect, not squeezed.
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/FillMethod.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  Ref<Texture> texture;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;

  static void Describe(TypeBuilder<Image>& t) {
    t.Field("texture", &Image::texture)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise);
  }

  const Texture* MainTexture() const override { return texture.Get(); }

 protected:
  bool LookChanged() override;
  void Populate(const RectTransform& rect, std::vector<UiVertex>& out) override;

 private:
  struct Look {
    ObjectId texture;
    uint64_t textureVersion;
    FillMethod method;
    float amount;
    int origin;
    bool clockwise;
    friend bool operator==(const Look&, const Look&) = default;
  };
  void PopulateRadial(const engine::Rect& r, const Color& c, std::vector<UiVertex>& out) const;
  Look last_{};
};

}  // namespace engine
