// Throughput of MD5, SHA-1, Base64, AES-ECB and DES-ECB against OpenSSL on the same 1 MiB
// buffer in the same process, each figure the median of alternating runs
// (common/AlternatingRuns.h) as a speed ratio: above 1, ours is faster. Every run is checked:
// our result must equal OpenSSL's (digest, encoded text, decoded bytes, cipher text).
#define OPENSSL_SUPPRESS_DEPRECATED  // the DES baseline only exists as the low-level API
#include <openssl/des.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/AlternatingRuns.h"
#include "crypto/Aes.h"
#include "crypto/Base64.h"
#include "crypto/Des.h"
#include "crypto/Md5.h"
#include "crypto/Sha1.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kPairs = 7;
// Each run repeats its work for about this long, so that a figure is not a clock tick.
constexpr double kRunSeconds = 0.03;

using Bytes = std::vector<std::uint8_t>;

// One algorithm: ours and OpenSSL's, each writing its result to `out`.
struct Contest {
  const char* name;
  std::function<void(Bytes&out)> ours, openssl;
};

bool Compare(const Contest& c) {
  Bytes ours, theirs;
  int repeats = 1;
  // As many repeats as fill a run of about kRunSeconds (measured once on our side).
  const double once = bench::TimeIt([&] { c.ours(ours); });
  if (once > 0) repeats = std::max(1, int(kRunSeconds / once));
  const auto side = [&](const std::function<void(Bytes&)>& work, Bytes& out) {
    return bench::Side{[&] { out.clear(); },
                       [&, repeats] {
                         return bench::TimeIt([&] {
                           for (int i = 0; i < repeats; ++i) work(out);
                         });
                       },
                       [&]() -> std::string {
                         if (out.empty()) return "no result";
                         return ours.empty() || theirs.empty() || ours == theirs
                                    ? std::string()
                                    : "the results of ours and OpenSSL differ";
                       }};
  };
  return bench::Report(std::string(c.name) + "_throughput_vs_openssl",
                       bench::RunAlternating(kPairs, side(c.ours, ours), side(c.openssl, theirs)),
                       bench::kSpeed, "", "our result equals OpenSSL's");
}

}  // namespace

int main() {
  Bytes data(kBufferSize);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
  const auto assign = [](Bytes& out, const void* p, std::size_t n) {
    out.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
  };
  bool ok = true;

  const auto digest = [&](const EVP_MD* md) {
    return [&, md](Bytes& out) {
      unsigned char result[EVP_MAX_MD_SIZE];
      unsigned int n = 0;
      EVP_Digest(data.data(), data.size(), result, &n, md, nullptr);
      assign(out, result, n);
    };
  };
  ok &= Compare({"md5",
                 [&](Bytes& out) {
                   const auto d = crypto::MD5String(view);
                   assign(out, d.data(), d.size());
                 },
                 digest(EVP_md5())});
  ok &= Compare({"sha1",
                 [&](Bytes& out) {
                   const auto d = crypto::SHA1String(view);
                   assign(out, d.data(), d.size());
                 },
                 digest(EVP_sha1())});

  const std::string encoded = crypto::Base64EncodeString(view);
  ok &= Compare({"base64_encode",
                 [&](Bytes& out) {
                   const std::string e = crypto::Base64EncodeString(view);
                   assign(out, e.data(), e.size());
                 },
                 [&](Bytes& out) {
                   out.resize(encoded.size() + 1);
                   const int n = EVP_EncodeBlock(out.data(), data.data(), int(data.size()));
                   out.resize(std::size_t(n));
                 }});
  ok &=
      Compare({"base64_decode",
               [&](Bytes& out) {
                 const std::string d = crypto::Base64DecodeString(encoded);
                 assign(out, d.data(), d.size());
               },
               [&](Bytes& out) {
                 out.resize(encoded.size());
                 EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                                 int(encoded.size()));
                 out.resize(data.size());  // the block form counts the padding as bytes
               }});

  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const crypto::Aes aes(key, sizeof(key));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  ok &= Compare({"aes128_ecb",
                 [&](Bytes& out) {
                   out.resize(data.size());
                   aes.EncryptEcb(data.data(), out.data(), data.size() / 16);
                 },
                 [&](Bytes& out) {
                   out.resize(data.size());
                   int len = 0;
                   EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), int(data.size()));
                 }});
  EVP_CIPHER_CTX_free(ctx);

  const crypto::Des des(key);
  DES_key_schedule schedule;
  DES_cblock desKey;
  std::copy(key, key + 8, desKey);
  DES_set_key_unchecked(&desKey, &schedule);
  ok &= Compare({"des_ecb",
                 [&](Bytes& out) {
                   out.resize(data.size());
                   des.EncryptEcb(data.data(), out.data(), data.size() / 8);
                 },
                 [&](Bytes& out) {
                   out.resize(data.size());
                   for (std::size_t i = 0; i < data.size(); i += 8) {
                     DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(data.data() + i),
                                     reinterpret_cast<DES_cblock*>(out.data() + i), &schedule,
                                     DES_ENCRYPT);
                   }
                 }});
  return ok ? 0 : 1;
}
