#include "platform/ShortDateFormats.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace {

constexpr size_t kPictureSize = 200;

// The picture letters that stand for one strftime conversion, or null for a
// conversion that shows no part of a date.
const char* PictureOf(char conversion) {
  switch (conversion) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "MM";
    case 'y': return "yy";
    case 'Y': case 'G': return "yyyy";
    case 'b': case 'h': return "MMM";
    case 'B': return "MMMM";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'D': return "MM/dd/yy";
    case 'F': return "yyyy-MM-dd";
    case '%': return "%";
    case 'n': return "\n";
    case 't': return "\t";
    default: return nullptr;
  }
}

void Append(char* picture, size_t* length, const char* text) {
  for (const char* c = text; *c != '\0' && *length + 1 < kPictureSize; ++c)
    picture[(*length)++] = *c;
  picture[*length] = '\0';
}

// strftime's date format as a picture; the letters of plain text are quoted,
// as Windows quotes them, so that they stay apart from the picture letters.
void ToPicture(const char* format, char* picture) {
  size_t length = 0;
  picture[0] = '\0';
  for (const char* c = format; *c != '\0'; ++c) {
    if (*c != '%') {
      const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
      const char quoted[4] = {'\'', *c, '\'', '\0'};
      const char plain[2] = {*c, '\0'};
      Append(picture, &length, letter ? quoted : plain);
      continue;
    }
    ++c;
    // Flags, width and the E and O modifiers change how a field looks, not which it is.
    while (*c == '_' || *c == '-' || *c == '0' || *c == '^' || *c == '#') ++c;
    while (*c >= '0' && *c <= '9') ++c;
    if (*c == 'E' || *c == 'O') ++c;
    if (*c == '\0') break;
    const char* letters = PictureOf(*c);
    if (letters != nullptr) Append(picture, &length, letters);
  }
}

}  // namespace

bool EnumShortDateFormats(ShortDateFormatProc proc) {
  // An empty name reads the environment as setlocale(LC_TIME, "") would,
  // without touching the process's own locale.
  locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const char* format = nl_langinfo_l(D_FMT, user);
  char picture[kPictureSize];
  ToPicture(format != nullptr ? format : "", picture);
  freelocale(user);
  proc(picture);
  return true;
}
