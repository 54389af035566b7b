#pragma once

#include <span>
#include <string_view>

// The readings the transliterator does not know: how a character is read as a surname, and the other readings of
// characters common in given names. Readings are toneless lower-case ASCII, ü written "v".
namespace yw::pinyin
{

// A surname of one or two characters and its reading, one syllable per character.
struct SurnameReading {
    std::u16string_view surname;
    std::u16string_view syllables[2];
};

// A character and every reading it has in names; the transliterator's own reading may be among them or not.
struct Polyphone {
    char16_t character;
    std::u16string_view readings[3];
};

std::span<const SurnameReading> surnameReadings();
std::span<const Polyphone> polyphones();

} // namespace yw::pinyin
