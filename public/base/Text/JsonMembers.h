#pragma once
// Reading JSON members the way the manifest and the JSON configuration files are read: key
// names without regard to case, values as text, Boolean or integer. Pure code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace text {

using ojson = nlohmann::ordered_json;

// Strict JSON (no comments); nullopt and the parser's message when the text is not JSON.
std::optional<ojson> ParseJsonText(std::wstring_view text, std::string* error = nullptr);
// Whether the whole text is one strict JSON value (RFC 8259). The strict parser alone stops at
// a zero character and judges only what stands before it, while the lenient model reads on:
// a text checked here before the model reads it must be strict to its end.
bool IsStrictJson(std::wstring_view text);

// A string's text, a number's or literal's spelling (true -> "true"), "" for null, and the
// JSON text of an object or array.
std::wstring JsonText(const ojson& v);
// true, a non-zero number, a non-empty string, an object or an array.
bool JsonBool(const ojson& v);
// A number (a fraction cut toward zero; 0 outside 32 bits) or a string holding an integer;
// anything else 0.
std::int32_t JsonInt(const ojson& v);

// The first member whose name equals `name` without regard to case, or nullptr.
const ojson* FindMemberNoCase(const ojson& object, std::wstring_view name);

}  // namespace text
