// The textures of the scene on screen, kept from one load to the next: a texture file that has
// not changed since its texture was made is neither decoded nor uploaded again.
//
// Owns one texture object per texture file, shared by the materials that name the file, and
// what a later load judges the file by: its path, size and modification time. A load queues the
// files while the scene is read, decodes them on worker threads (DecodePool.h) and, once the
// reading is through, makes the textures in material order, showing each material's message box
// as TextureFromFile would. A load then either takes the place of the last (Keep: the textures of
// files it no longer names are deleted) or fails (Drop: the textures it made are deleted and the
// last kept ones stay). So no texture is deleted while a scene on screen uses it, and each name is
// deleted once. What ends with the rendering context is not deleted here: dropping the object
// leaves its textures to the context. Does not write the scene model's materials beyond the
// texture names the loader hands out. Every call but the constructor needs the context current.
//
// Units: bytes for file sizes, nanoseconds since the epoch for file times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "textures/DecodePool.h"
#include "textures/TextureDecode.h"

// What a reload judges a texture file by, besides its path.
struct TFileStamp {
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

// The file's stamp, or none when it cannot be asked.
std::optional<TFileStamp> StampOf(const std::string& fileName);

class SceneTextures {
  public:
    using Loader = std::function<void(const std::string& fileName, uint32_t& texture)>;
    // A file this load decoded, with the reader's result, before its texture is made.
    using DecodeReport = std::function<void(const std::string& fileName, const TextureDecode&)>;

    // readFile: where the texture files' bytes come from, the files named when unset
    // (TextureDecode.h).
    explicit SceneTextures(int workers = DecodeWorkersForMachine(),
                           TextureFileReader readFile = {});

    // Runs `read` with a loader that queues each material's texture (fits the scene model's
    // TextureLoader; an ending that is no reader's is ignored), then gives each material, in
    // order, the texture kept for its file when the file is unchanged, or one made from its
    // decode (or the reader's message box). When `read` fails, the textures queued so far are
    // still made, their boxes shown, before the failure is passed on. Returns how many files
    // were decoded. Keep or Drop is due after it; a load left without either is dropped by the
    // next.
    std::size_t Load(const std::function<void(const Loader&)>& read,
                     const DecodeReport& decoded = nullptr);

    // The last load's scene has taken the place of the one before: textures that scene used and
    // this one does not are deleted.
    void Keep();
    // The last load's scene is thrown away: the textures it made are deleted.
    void Drop();

  private:
    // A file's texture, or the reader's message about it; a reader's nothing leaves neither.
    struct Made {
        std::optional<TFileStamp> stamp;  // none when the stamp cannot tell a later change
        uint32_t texture = 0;
        std::optional<TextureMessage> message;
    };
    struct Use {
        std::string fileName;
        uint32_t* texture;
    };

    bool Reusable(const std::string& fileName, const std::optional<TFileStamp>& stamp) const;
    void Queue(const std::string& fileName, uint32_t& texture);
    void Finish(const DecodeReport& decoded);
    const Made& MadeFor(const std::string& fileName, const DecodeReport& decoded);

    const int workers_;
    const TextureFileReader readFile_;
    std::map<std::string, Made> kept_;     // the textures of the scene on screen, by file
    std::map<std::string, Made> loading_;  // the files the loading scene decoded
    std::set<std::string> reused_;         // the files of kept_ the loading scene names
    // Valid during Load only.
    std::optional<TextureDecodePool> pool_;
    std::map<std::string, std::size_t> jobOfFile_;
    std::vector<Use> uses_;
};
