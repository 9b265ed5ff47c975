// The textures of the scene on screen, kept across loads.
#include "textures/SceneTextures.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "platform/Messages.h"
#include "platform/Paths.h"
#include "textures/Textures.h"

namespace {

// Decoded pictures waiting for their upload, per worker.
constexpr std::size_t LookaheadPerWorker = 2;

// File times advance in steps of the kernel's clock tick (a second or two on some file
// systems): a file stamped within this time of its last write may be written again with the
// same size and time. Its stamp is then not trusted, and the next load decodes it once more.
constexpr int64_t SettleNs = 2'000'000'000;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DeleteTexture(uint32_t texture) {
    if (texture != 0) glDeleteTextures(1, &texture);
}

}  // namespace

std::optional<TFileStamp> StampOf(const std::string& fileName) {
    struct stat info {};
    if (::stat(NativePath(fileName).c_str(), &info) != 0) return std::nullopt;
    return TFileStamp{int64_t(info.st_size),
                      int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

SceneTextures::SceneTextures(int workers, TextureFileReader readFile)
    : workers_(workers), readFile_(std::move(readFile)) {}

std::size_t SceneTextures::Load(const std::function<void(const Loader&)>& read,
                                const DecodeReport& decoded) {
    if (!loading_.empty() || !reused_.empty()) Drop();
    pool_.emplace(workers_, DriverMaxTextureSide(),
                  LookaheadPerWorker * std::size_t(std::max(1, workers_)), readFile_);
    const Loader queue = [this](const std::string& fileName, uint32_t& texture) {
        Queue(fileName, texture);
    };
    try {
        read(queue);
    } catch (...) {
        try {
            Finish(decoded);
        } catch (...) {
            // The reading's own failure is the one to report.
        }
        throw;
    }
    Finish(decoded);
    return loading_.size();
}

void SceneTextures::Keep() {
    for (const auto& [fileName, made] : kept_)
        if (!reused_.contains(fileName)) DeleteTexture(made.texture);
    std::erase_if(kept_, [this](const auto& entry) { return !reused_.contains(entry.first); });
    kept_.merge(loading_);  // a file decoded anew was not reused, so its old entry is gone
    loading_.clear();
    reused_.clear();
}

void SceneTextures::Drop() {
    for (const auto& [fileName, made] : loading_) DeleteTexture(made.texture);
    loading_.clear();
    reused_.clear();
}

bool SceneTextures::Reusable(const std::string& fileName,
                             const std::optional<TFileStamp>& stamp) const {
    const auto kept = kept_.find(fileName);
    return stamp && kept != kept_.end() && kept->second.stamp == stamp;
}

// The stamp is taken before the decode starts: a write during the decode then leaves a stamp
// older than the file, and the next load decodes it again.
void SceneTextures::Queue(const std::string& fileName, uint32_t& texture) {
    if (TextureFormatOf(fileName) == TextureFormat::None) return;
    if (!jobOfFile_.contains(fileName) && !reused_.contains(fileName)) {
        const int64_t now = NowNs();
        const std::optional<TFileStamp> stamp = StampOf(fileName);
        if (Reusable(fileName, stamp)) {
            reused_.insert(fileName);
        } else {
            jobOfFile_.emplace(fileName, pool_->Add(fileName));
            const bool settled = stamp && stamp->modifiedNs + SettleNs <= now;
            loading_[fileName].stamp = settled ? stamp : std::nullopt;
        }
    }
    uses_.push_back({fileName, &texture});
}

void SceneTextures::Finish(const DecodeReport& decoded) {
    struct EndOfLoad {
        SceneTextures& textures;
        ~EndOfLoad() {
            textures.uses_.clear();
            textures.jobOfFile_.clear();
            textures.pool_.reset();
        }
    } end{*this};
    for (const Use& use : uses_) {
        const Made& made = MadeFor(use.fileName, decoded);
        if (made.message) {
            ShowMessageBox(made.message->text, made.message->caption, MessageIcon::None);
        } else if (made.texture != 0) {
            *use.texture = made.texture;
        }
    }
}

// The file's texture or message: kept, made already by this load, or made now from its decode.
const SceneTextures::Made& SceneTextures::MadeFor(const std::string& fileName,
                                                  const DecodeReport& decoded) {
    if (reused_.contains(fileName)) return kept_.at(fileName);
    Made& made = loading_.at(fileName);
    const auto job = jobOfFile_.find(fileName);
    if (job == jobOfFile_.end()) return made;  // taken for an earlier material
    const TextureDecode result = pool_->Take(job->second);
    jobOfFile_.erase(job);
    if (decoded) decoded(fileName, result);
    if (result.message) made.message = result.message;
    if (result.image) made.texture = MakeTexture(*result.image);
    return made;
}
