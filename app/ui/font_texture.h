#pragma once
// The font atlas on the GPU as one byte per pixel, instead of the four of
// the ImGui OpenGL backend's own texture.

struct ImFontAtlas;

namespace ludorin::ui {

class FontTexture {
 public:
  // Uploads the built `atlas` and makes it the atlas' texture. Needs the
  // GL context current, here and in the destructor.
  explicit FontTexture(ImFontAtlas& atlas);
  ~FontTexture();
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;

 private:
  ImFontAtlas& atlas_;
  unsigned name_ = 0;
};

}  // namespace ludorin::ui
