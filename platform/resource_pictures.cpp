/*
 * Turns resources of the executable into Picture objects: GIF bytes go through the decoder,
 * bitmaps through LoadImageW, and a null pointer reports a GIF that is missing or does not decode.
 */
#include "platform/resource_pictures.h"

#include <windows.h>

#include <cstdint>
#include <span>

#include "gif/gif_decoder.h"
#include "platform/application.h"

namespace glint {

namespace {

// The span points into the loaded module itself, so nothing is copied or freed; it is empty when
// the resource cannot be found or locked.
std::span<const std::uint8_t> ResourceBytes(int id) {
    HINSTANCE instance = Application::Get().Instance();
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(instance, found);
    const DWORD size = ::SizeofResource(instance, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}

}  // namespace

std::shared_ptr<Picture> LoadGifResource(int id) {
    const auto bytes = ResourceBytes(id);
    if (bytes.empty()) return nullptr;
    const auto image = DecodeGif(bytes);
    if (!image) return nullptr;
    return Picture::FromIndexedImage(*image);
}

std::shared_ptr<Picture> LoadBitmapResource(int id) {
    unique_hbitmap bitmap(static_cast<HBITMAP>(::LoadImageW(
        Application::Get().Instance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    return Picture::FromBitmap(std::move(bitmap));
}

}  // namespace glint
