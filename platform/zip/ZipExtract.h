#pragma once
// Extraction of a whole archive into a folder (pure: writes through a FolderSink).
//
// The whole archive is checked before anything is written: every name must be a plain relative
// path (not empty, not absolute, no drive or UNC prefix, no ":", no ".." piece, no reserved
// device name such as CON or LPT1, no character a file name cannot hold), must resolve inside
// the target (the sink decides, e.g. through links already in the target), and every entry must
// be readable (no encryption, stored or deflated) within the caps. One bad entry refuses the
// archive and nothing is written. Data is then streamed entry by entry (never the whole archive
// in memory); a data error (CRC, size) stops the extraction and removes the file being written.
// Unix symbolic-link entries are written as plain files holding the link text, never as links.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ZipArchive.h"

namespace zip {

// One file being written.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
  // Flushes and closes; false when the file could not be completed.
  virtual bool Close() = 0;
};

// The target folder. Relative paths use "\" and have passed CheckEntryName.
class FolderSink {
 public:
  virtual ~FolderSink() = default;
  // Whether the path stays inside the target once existing folders (and links) are followed.
  virtual bool ResolvesInside(const std::wstring& relative) = 0;
  virtual bool MakeFolder(const std::wstring& relative) = 0;  // with its parents
  // Creates (replaces) a file; its folder exists. nullptr on failure.
  virtual std::unique_ptr<FileWriter> NewFile(const std::wstring& relative) = 0;
  virtual void RemoveFile(const std::wstring& relative) = 0;
};

struct ExtractLimits {
  // Each entry and all entries together unpack to at most this many bytes (bombs).
  std::uint64_t maxEntrySize = 4ull << 30;
  std::uint64_t maxTotalSize = 16ull << 30;
};

// The checked relative path ("\" separators, no trailing separator) of an entry name, or an
// empty text with *why set when the name is refused.
std::wstring CheckEntryName(std::wstring_view name, std::wstring* why);

// Extracts every entry of `archive` into `sink`; false with *error set on any refusal or failure.
bool ExtractAll(Archive& archive, FolderSink& sink, const ExtractLimits& limits,
                std::wstring* error);

}  // namespace zip
