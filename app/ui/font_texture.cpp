/*
 * Has the atlas rasterised to alpha pixels, uploads them as a single-channel texture and stores
 * the GL name as the atlas' texture id. The destructor deletes the texture and clears that id
 * through the kept reference, so the atlas must outlive this object.
 */
#include "app/ui/font_texture.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdint>

// Core since OpenGL 3.3; Windows' gl.h stops at 1.1.
#ifndef GL_R8
#define GL_R8 0x8229
#endif
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif

namespace ludorin::ui {

FontTexture::FontTexture(ImFontAtlas& atlas) : atlas_(atlas) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  // The caller's texture binding and unpack alignment are saved here and put back after the
  // upload.
  GLint last_texture = 0, last_alignment = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &last_alignment);
  GLuint name = 0;
  glGenTextures(1, &name);
  name_ = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The shaders read white with the coverage as alpha, as from the
  // backend's RGBA texture.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  // The rows are packed without gaps: at GL's default alignment of 4, a 510-byte row would be read
  // as 512.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, last_alignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(name)));
}

FontTexture::~FontTexture() {
  const GLuint name = name_;
  glDeleteTextures(1, &name);
  atlas_.SetTexID(nullptr);
}

}  // namespace ludorin::ui
