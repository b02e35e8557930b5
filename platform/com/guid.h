#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

namespace varelune::com {

// A 128-bit identifier of a class, an interface or a type library, with the
// registry's text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend bool operator==(const Guid &, const Guid &) = default;
  bool isNull() const { return *this == Guid{}; }

  // Upper-case hexadecimal in braces, as the registry writes it.
  QString toString() const;
  // Accepts the text form with or without braces, any letter case.
  static std::optional<Guid> fromString(const QString &text);
};

using IID = Guid;
using CLSID = Guid;

constexpr Guid makeGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint8_t a,
                        std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e,
                        std::uint8_t f, std::uint8_t g, std::uint8_t h) {
  return Guid{d1, d2, d3, {a, b, c, d, e, f, g, h}};
}

constexpr Guid GUID_NULL{};

}  // namespace varelune::com
