// The textures of one opening: files decoded on worker threads, texture objects made on the
// thread whose rendering context is current, in the order the materials named the files.
//
// Owns the opening's decoding pool (DecodePool.h) and the list of texture names still to be
// written. Add fits the scene model's TextureLoader: it only queues the file; Finish then goes
// through the list in order and hands each file's result to TextureFromDecode, the step
// TextureFromFile ends with, so each box or texture is exactly as TextureFromFile would have
// made it at that point. So texture names, their order
// and every box are as when each material loaded its own texture; a file named twice is
// decoded once and still gives each material a texture of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "textures/DecodePool.h"

class TextureBatch {
  public:
    using Loader = std::function<void(const std::string& fileName, uint32_t& texture)>;

    // Context current: the driver's largest texture side is read here.
    explicit TextureBatch(int workers = DecodeWorkersForMachine());

    // Queues the texture of a material whose name is to go to `texture` (an address that stays
    // valid until Finish). A name whose ending is no reader's is ignored, as TextureFromFile
    // ignores it.
    void Add(const std::string& fileName, uint32_t& texture);

    // In the order added: the reader's message box, or a new texture object whose name is
    // written. Context current. Raises, in its turn, a failure that escaped a reader.
    void Finish();

    // Runs `read` with Add as its loader, then Finish. When `read` fails, the textures queued
    // so far are still finished, their boxes shown, before the failure is passed on.
    void Load(const std::function<void(const Loader&)>& read);

  private:
    struct Entry {
        std::size_t job;
        uint32_t* texture;
    };
    struct Decoded {
        std::optional<TextureDecode> result;  // held from its first use to its last
        std::size_t usesLeft = 0;
    };

    TextureDecodePool pool_;
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t> jobOfFile_;
    std::vector<Decoded> decoded_;  // by job
};
