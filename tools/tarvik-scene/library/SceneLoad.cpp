// Loading a scene without a window.
#include "library/SceneLoad.h"

#include <set>

#include "platform/Errors.h"
#include "platform/Messages.h"
#include "scene/SceneReader.h"
#include "textures/TextureDecode.h"

namespace {

// The row start comes from RowStride, so a stride wider than the row's texels is respected. A
// texel that would reach past the buffer comes back as opaque black. The array has room for at
// most 4 components.
std::array<int, 4> Texel(const TextureImage& image, int x, int y) {
    const std::size_t at = std::size_t(y) * image.RowStride() + std::size_t(x) * image.components;
    std::array<int, 4> rgba{0, 0, 0, 255};
    if (at + std::size_t(image.components) > image.pixels.size()) return rgba;
    for (int c = 0; c < image.components; ++c) rgba[c] = image.pixels[at + c];
    return rgba;
}

std::array<int, 4> MeanTexel(const TextureImage& image) {
    std::array<uint64_t, 4> sums{};
    uint64_t count = 0;
    const std::size_t rowBytes = std::size_t(image.width) * std::size_t(image.components);
    for (int y = 0; y < image.height; ++y) {
        const std::size_t start = std::size_t(y) * image.RowStride();
        // Compared with the row's own bytes and not the stride, so a last row without padding
        // still counts. The mean then covers the rows read up to the first incomplete one.
        if (start + rowBytes > image.pixels.size()) break;  // as Texel: never past the buffer
        const uint8_t* row = image.pixels.data() + start;
        for (std::size_t at = 0; at < rowBytes; at += std::size_t(image.components))
            for (int c = 0; c < image.components; ++c) sums[c] += row[at + std::size_t(c)];
        count += uint64_t(image.width);
    }
    if (count == 0) return {255, 255, 255, 255};
    std::array<int, 4> mean{0, 0, 0, 255};
    // Adding half the count rounds to nearest, where plain division would cut off: a sum of 5 over
    // 2 texels gives (5 + 1) / 2 = 3.
    for (int c = 0; c < image.components; ++c) mean[c] = int((sums[c] + count / 2) / count);
    return mean;
}

TextureOutcome::Image Summarise(const TextureImage& image) {
    TextureOutcome::Image summary{image.width, image.height, image.components, {}};
    // Leaves before right or top could become -1, with corners empty and the mean at its default
    // white.
    if (image.width == 0 || image.height == 0) return summary;
    const int right = image.width - 1, top = image.height - 1;
    summary.corners = {Texel(image, 0, 0), Texel(image, right, 0), Texel(image, 0, top),
                       Texel(image, right, top)};
    summary.mean = MeanTexel(image);
    return summary;
}

}  // namespace

TextureOutcome OutcomeOf(const TextureDecode& decoded) {
    TextureOutcome outcome;
    // Message and image are taken over independently, so an outcome can hold either, both or
    // neither.
    if (decoded.message) {
        outcome.messageText = decoded.message->text;
        outcome.messageCaption = decoded.message->caption;
    }
    if (decoded.image) outcome.image = Summarise(*decoded.image);
    return outcome;
}

void TextureOutcomes::Record(const std::string& fileName, TextureOutcome outcome) {
    // A file decoded again under the same name replaces its earlier outcome, so the last decode
    // counts.
    byFile_.insert_or_assign(fileName, std::move(outcome));
}

const TextureOutcome* TextureOutcomes::Of(const TMaterial& material) const {
    const auto found = byFile_.find(material.FileName);
    // The pointer leads into the map: it holds while the entry does, and KeepOnly may remove that
    // entry.
    return found == byFile_.end() ? nullptr : &found->second;
}

void TextureOutcomes::KeepOnly(const std::vector<std::string>& fileNames) {
    // Names without a recorded outcome have no effect, and an empty list removes every outcome.
    const std::set<std::string> kept(fileNames.begin(), fileNames.end());
    std::erase_if(byFile_, [&](const auto& entry) { return !kept.contains(entry.first); });
}

SceneLoad LoadSceneWithoutGL(const std::string& path, ReaderMessages messages) {
    SceneLoad load;
    // The texture is decoded as the window decodes it; the image stops short of the GL texture
    // object, so the material's Texture stays 0.
    const TextureLoader decodeOnly = [&](const std::string& fileName, uint32_t&) {
        const TextureDecode decoded = DecodeTextureFile(fileName);
        if (decoded.message && messages == ReaderMessages::Show)
            ShowMessageBox(decoded.message->text, decoded.message->caption, MessageIcon::None);
        load.textures.Record(fileName, OutcomeOf(decoded));
    };
    load.ini = IniFile::Load(path);
    try {
        // The outcomes are recorded while the reader runs, so those of textures decoded before a
        // failure stay in the load beside the error. Only SceneLoadError is caught here; any other
        // exception goes on to the caller.
        ReadScene(load.scene, load.sources, load.ini, path, decodeOnly);
    } catch (const SceneLoadError& failure) {
        load.error = failure;
    }
    return load;
}
