// The opening's textures: queued while the scene is read, made in order afterwards.
#include "textures/TextureBatch.h"

#include <algorithm>

#include "textures/Textures.h"

namespace {

// Decoded pictures waiting for their upload, per worker.
constexpr std::size_t LookaheadPerWorker = 2;

}  // namespace

TextureBatch::TextureBatch(int workers)
    : pool_(workers, DriverMaxTextureSide(),
            LookaheadPerWorker * std::size_t(std::max(1, workers))) {}

void TextureBatch::Add(const std::string& fileName, uint32_t& texture) {
    if (TextureFormatOf(fileName) == TextureFormat::None) return;
    auto [known, added] = jobOfFile_.try_emplace(fileName, decoded_.size());
    if (added) {
        pool_.Add(fileName);
        decoded_.emplace_back();
    }
    ++decoded_[known->second].usesLeft;
    entries_.push_back({known->second, &texture});
}

void TextureBatch::Finish() {
    for (const Entry& entry : entries_) {
        Decoded& decoded = decoded_[entry.job];
        if (!decoded.result) decoded.result = pool_.Take(entry.job);
        TextureFromDecode(*decoded.result, *entry.texture);
        if (--decoded.usesLeft == 0) decoded.result.reset();
    }
    entries_.clear();
}

void TextureBatch::Load(const std::function<void(const Loader&)>& read) {
    const Loader add = [this](const std::string& fileName, uint32_t& texture) {
        Add(fileName, texture);
    };
    try {
        read(add);
    } catch (...) {
        try {
            Finish();
        } catch (...) {
            // The reading's own failure is the one to report.
        }
        throw;
    }
    Finish();
}
