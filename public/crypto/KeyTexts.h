#pragma once
// Every built-in key text of the system, in one place. Deliverables that share a role share the
// constant; texts written with one of these keys (configuration values, descriptor files) can
// only be read with the same value.

namespace crypto::keys {

// AES string format, pad mode 0, 128-bit key: the actions sys.Enc / sys.Dec (13 characters).
inline constexpr char kSysActionAesKey[] = "Vm#sys7Q!pK2x";
// AES string format, pad mode 0, 128-bit key: configuration values of the main context
// (13 characters).
inline constexpr char kContextAesKey[] = "Ctx@Vl9m$Wq4e";
// AES string format, pad mode 1, 128-bit key: the action app.EncA (16 characters).
inline constexpr char kEncAAesKey[] = "EncA!7rT#m2Kp9Zx";
// DES URL cipher: the action app.EncUrl and the main context's URL parameters (8 characters).
inline constexpr char kUrlDesKey[] = "uK8#qD2m";
// AES string format, pad mode 0, 128-bit key: the plug-in's built-in key of its AES page
// methods when the page gives none (16 characters).
inline constexpr char kPluginAesKey[] = "NbR@plg5Ke!y8Tw3";
// AES string format, pad mode 0, 128-bit key (its first 16 characters): encrypted page scripts
// (24 characters).
inline constexpr char kScriptAesKey[] = "Scr!pt#Ev4lK9m2Q@x7Lp3Zd";
// DES descriptor files: wide text of 14 characters, of which the first 8 form the key.
inline constexpr wchar_t kDescriptorDesKey[] = L"dEs7#Fk2Rv@9Qn";

static_assert(sizeof(kSysActionAesKey) - 1 == 13);
static_assert(sizeof(kContextAesKey) - 1 == 13);
static_assert(sizeof(kEncAAesKey) - 1 == 16);
static_assert(sizeof(kUrlDesKey) - 1 == 8);
static_assert(sizeof(kPluginAesKey) - 1 == 16);
static_assert(sizeof(kScriptAesKey) - 1 == 24);
static_assert(sizeof(kDescriptorDesKey) / sizeof(wchar_t) - 1 == 14);

}  // namespace crypto::keys
