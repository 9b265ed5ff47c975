// Replacing a file's bytes at once: readers see the old text or the new, never a part of one.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The file a write goes to: through a symbolic link to the file it names, so that the link
// stays a link.
std::string WriteTarget(const std::string& native);

// Writes the bytes to a temporary file beside the target and renames it over the target, with
// the original's mode (and, for root, its owner), or a new file's mode when original is null.
// Returns 0, or the errno of the step that failed; the target is then as it was.
int ReplaceFile(const std::string& target, std::string_view bytes, const struct stat* original);

// Replaces the bytes of the file at path (a "\\" in it read as "/"), a file that need not exist
// yet; nothing, or why it could not be written, in words. A file its mode makes read-only for
// the user is left alone, as a text editor leaves it.
// A target that exists and is no regular file (a folder, a device) is refused too: the rename
// would put a file in its place.
std::optional<std::string> ReplaceFileBytes(const std::string& path, std::string_view bytes);

// One file of a set written together.
struct FileBytes {
    std::string path;
    std::string_view bytes;
};

// Which file of a set could not be written, and why in words.
struct FileWriteFailure {
    std::string path;  // as given
    std::string reason;
};

// ReplaceFileBytes for files that belong together (a model and the files it names): every file
// is written to its temporary first, and they are renamed over their targets only once all are
// written, so that a failure leaves every target as it was. Nothing, or the first file that
// failed.
std::optional<FileWriteFailure> ReplaceFilesBytes(std::span<const FileBytes> files);
