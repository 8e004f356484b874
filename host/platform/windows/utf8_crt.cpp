// The C++ library turns narrow path text into wide text (and back) through
// the C runtime's mbrtowc and wcrtomb. In the runtime's "C" locale these take
// every byte for one character, so "Müller" would become "MÃ¼ller" on disk.
// The host's texts are UTF-8 throughout, so this program brings UTF-8 forms
// of the two functions, which the linker takes instead of the runtime's.
// Characters beyond the Basic Multilingual Plane come in as U+FFFD (one wide
// character cannot hold them); on the way out surrogate pairs are joined.
#include <cwchar>
#include <cerrno>

namespace {

constexpr wchar_t ERSATZ = 0xFFFD;

}  // namespace

extern "C" std::size_t mbrtowc(wchar_t* ziel, const char* quelle, std::size_t n, std::mbstate_t*) {
  if (!quelle) return 0;
  if (n == 0) return static_cast<std::size_t>(-2);
  const auto* s = reinterpret_cast<const unsigned char*>(quelle);
  unsigned c = s[0];
  std::size_t laenge;
  unsigned wert;
  if (c < 0x80) {
    laenge = 1;
    wert = c;
  } else if (c >= 0xC2 && c < 0xE0) {
    laenge = 2;
    wert = c & 0x1F;
  } else if (c >= 0xE0 && c < 0xF0) {
    laenge = 3;
    wert = c & 0x0F;
  } else if (c >= 0xF0 && c < 0xF5) {
    laenge = 4;
    wert = c & 0x07;
  } else {
    errno = EILSEQ;
    return static_cast<std::size_t>(-1);
  }
  if (n < laenge) {
    for (std::size_t i = 1; i < n; ++i)
      if ((s[i] & 0xC0) != 0x80) {
        errno = EILSEQ;
        return static_cast<std::size_t>(-1);
      }
    return static_cast<std::size_t>(-2);
  }
  for (std::size_t i = 1; i < laenge; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
    wert = (wert << 6) | (s[i] & 0x3F);
  }
  bool zuLang = (laenge == 3 && wert < 0x800) || (laenge == 4 && (wert < 0x10000 || wert > 0x10FFFF));
  if (zuLang || (wert >= 0xD800 && wert < 0xE000)) {
    errno = EILSEQ;
    return static_cast<std::size_t>(-1);
  }
  if (ziel) *ziel = wert > 0xFFFF ? ERSATZ : static_cast<wchar_t>(wert);
  return wert == 0 ? 0 : laenge;
}

extern "C" std::size_t wcrtomb(char* ziel, wchar_t zeichen, std::mbstate_t* zustand) {
  static std::mbstate_t eigener{};
  std::mbstate_t* st = zustand ? zustand : &eigener;
  // A high surrogate waits in the state for its low half.
  auto& wartend = *reinterpret_cast<unsigned*>(st);
  char puffer[4];
  char* z = ziel ? ziel : puffer;
  unsigned w = static_cast<unsigned short>(zeichen);
  if (!ziel) {
    wartend = 0;
    return 1;
  }
  if (w >= 0xD800 && w < 0xDC00) {
    wartend = w;
    return 0;
  }
  unsigned wert = w;
  if (w >= 0xDC00 && w < 0xE000) {
    if (!wartend) {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
    wert = 0x10000 + ((wartend - 0xD800) << 10) + (w - 0xDC00);
  }
  wartend = 0;
  if (wert < 0x80) {
    z[0] = static_cast<char>(wert);
    return 1;
  }
  if (wert < 0x800) {
    z[0] = static_cast<char>(0xC0 | (wert >> 6));
    z[1] = static_cast<char>(0x80 | (wert & 0x3F));
    return 2;
  }
  if (wert < 0x10000) {
    z[0] = static_cast<char>(0xE0 | (wert >> 12));
    z[1] = static_cast<char>(0x80 | ((wert >> 6) & 0x3F));
    z[2] = static_cast<char>(0x80 | (wert & 0x3F));
    return 3;
  }
  z[0] = static_cast<char>(0xF0 | (wert >> 18));
  z[1] = static_cast<char>(0x80 | ((wert >> 12) & 0x3F));
  z[2] = static_cast<char>(0x80 | ((wert >> 6) & 0x3F));
  z[3] = static_cast<char>(0x80 | (wert & 0x3F));
  return 4;
}

// The runtime keeps these beside the two above in the same objects: the whole
// set comes from here, so none of the runtime's objects is drawn in at all.
extern "C" std::size_t mbrlen(const char* quelle, std::size_t n, std::mbstate_t* zustand) {
  return mbrtowc(nullptr, quelle, n, zustand);
}

extern "C" std::size_t mbsrtowcs(wchar_t* ziel, const char** quelle, std::size_t n, std::mbstate_t* zustand) {
  std::size_t geschrieben = 0;
  const char* s = *quelle;
  for (;;) {
    if (ziel && geschrieben >= n) break;
    wchar_t w;
    std::size_t r = mbrtowc(&w, s, 4, zustand);
    if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2)) {
      errno = EILSEQ;
      if (ziel) *quelle = s;
      return static_cast<std::size_t>(-1);
    }
    if (r == 0) {
      if (ziel) {
        ziel[geschrieben] = L'\0';
        *quelle = nullptr;
      }
      return geschrieben;
    }
    if (ziel) ziel[geschrieben] = w;
    ++geschrieben;
    s += r;
  }
  *quelle = s;
  return geschrieben;
}

extern "C" std::size_t wcsrtombs(char* ziel, const wchar_t** quelle, std::size_t n, std::mbstate_t* zustand) {
  std::size_t geschrieben = 0;
  const wchar_t* s = *quelle;
  for (;; ++s) {
    char puffer[4];
    std::size_t r = wcrtomb(puffer, *s, zustand);
    if (r == static_cast<std::size_t>(-1)) {
      if (ziel) *quelle = s;
      return r;
    }
    if (*s == L'\0') {
      if (ziel) {
        if (geschrieben >= n) break;
        ziel[geschrieben] = '\0';
        *quelle = nullptr;
      }
      return geschrieben;
    }
    if (ziel) {
      if (geschrieben + r > n) break;
      for (std::size_t i = 0; i < r; ++i) ziel[geschrieben + i] = puffer[i];
    }
    geschrieben += r;
  }
  *quelle = s;
  return geschrieben;
}
