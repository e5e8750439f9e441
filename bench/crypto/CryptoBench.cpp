// Throughput of MD5, SHA-1, Base64, AES-ECB and DES-ECB, each printed as the ratio of our speed to
// OpenSSL's on the same buffer in the same process (above 1: faster than OpenSSL).
#define OPENSSL_SUPPRESS_DEPRECATED  // the DES baseline only exists as the low-level API
#include <openssl/des.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "crypto/Aes.h"
#include "crypto/Base64.h"
#include "crypto/Des.h"
#include "crypto/Md5.h"
#include "crypto/Sha1.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
volatile std::uint8_t g_sink;  // keeps results alive

// Best bytes per second over several rounds of about 60 ms each.
double Throughput(const std::function<void()>& run, std::size_t bytesPerRun) {
  using Clock = std::chrono::steady_clock;
  double best = 0;
  for (int round = 0; round < 7; ++round) {
    std::size_t runs = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
      run();
      ++runs;
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.06);
    const double rate = static_cast<double>(runs * bytesPerRun) / seconds;
    if (rate > best) best = rate;
  }
  return best;
}

void Report(const char* name, const std::function<void()>& ours,
            const std::function<void()>& openssl, std::size_t bytes) {
  // Interleave to share any frequency drift between the two sides.
  const double a1 = Throughput(ours, bytes);
  const double b1 = Throughput(openssl, bytes);
  const double a2 = Throughput(ours, bytes);
  const double b2 = Throughput(openssl, bytes);
  const double a = a1 > a2 ? a1 : a2, b = b1 > b2 ? b1 : b2;
  std::printf("%s_throughput_ratio_vs_openssl %.2f\n", name, a / b);
  std::printf("# %s: ours %.0f MB/s, OpenSSL %.0f MB/s\n", name, a / 1e6, b / 1e6);
}

}  // namespace

int main() {
  std::vector<std::uint8_t> data(kBufferSize);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<std::uint8_t> out(kBufferSize + 64);
  unsigned char md[EVP_MAX_MD_SIZE];

  Report(
      "md5", [&] { g_sink = crypto::MD5String(view)[0]; },
      [&] {
        EVP_Digest(data.data(), data.size(), md, nullptr, EVP_md5(), nullptr);
        g_sink = md[0];
      },
      data.size());
  Report(
      "sha1", [&] { g_sink = crypto::SHA1String(view)[0]; },
      [&] {
        EVP_Digest(data.data(), data.size(), md, nullptr, EVP_sha1(), nullptr);
        g_sink = md[0];
      },
      data.size());

  const std::string encoded = crypto::Base64EncodeString(view);
  std::vector<unsigned char> b64(encoded.size() + 4);
  Report(
      "base64_encode",
      [&] { g_sink = static_cast<std::uint8_t>(crypto::Base64EncodeString(view)[0]); },
      [&] {
        EVP_EncodeBlock(b64.data(), data.data(), static_cast<int>(data.size()));
        g_sink = b64[0];
      },
      data.size());
  Report(
      "base64_decode",
      [&] { g_sink = static_cast<std::uint8_t>(crypto::Base64DecodeString(encoded)[0]); },
      [&] {
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                        static_cast<int>(encoded.size()));
        g_sink = out[0];
      },
      encoded.size());

  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const crypto::Aes aes(key, sizeof(key));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Report(
      "aes128_ecb",
      [&] {
        aes.EncryptEcb(data.data(), out.data(), data.size() / 16);
        g_sink = out[0];
      },
      [&] {
        int len = 0;
        EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(data.size()));
        g_sink = out[0];
      },
      data.size());
  EVP_CIPHER_CTX_free(ctx);

  const crypto::Des des(key);
  DES_key_schedule schedule;
  DES_cblock desKey;
  std::copy(key, key + 8, desKey);
  DES_set_key_unchecked(&desKey, &schedule);
  Report(
      "des_ecb",
      [&] {
        des.EncryptEcb(data.data(), out.data(), data.size() / 8);
        g_sink = out[0];
      },
      [&] {
        for (std::size_t i = 0; i < data.size(); i += 8) {
          DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(data.data() + i),
                          reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_ENCRYPT);
        }
        g_sink = out[0];
      },
      data.size());
  return 0;
}
