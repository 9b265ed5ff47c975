// A file named by a path or by a file URI, as file managers name the files they hand over.
//
// File URIs are read by RFC 8089: "file:///path", "file://localhost/path" and "file:/path" name
// a local file; a URI of any other host names none (a thumbnailer must not read "//host/..."
// paths), nor does one whose path holds a query, a fragment, an escape that is not two hex
// digits, or an escaped NUL. The scheme is matched without regard to case. Touches no file.
#pragma once

#include <optional>
#include <string>

// The local path: the word itself when it is no file URI, else the URI's path with its escapes
// decoded; nothing for a file URI that names no local file.
std::optional<std::string> LocalPathOf(const std::string& word);
