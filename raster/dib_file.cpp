// Files, streams and resources: the codec is chosen by the image type code and
// run on a stack temporary of its format class, a view of this image for
// writing, and a temporary that has taken this image over for reading.
#include <cstring>
#include <string>

#include "dib_bmp.h"
#include "dib_ico.h"
#include "dib_image.h"
#include "dib_jpeg.h"
#include "dib_png.h"

namespace {

const char kUnsupported[] = "Unsupported operation for this format";

bool IsSupported(ImageFormat type) {
    return type >= IMAGE_FORMAT_BMP && type <= IMAGE_FORMAT_ICO;
}

// Wide paths name files in the file system's encoding, UTF-8. False for a
// character that has no UTF-8 form (a lone surrogate, a value above U+10FFFF,
// or an embedded NUL).
bool WideToUtf8(const wchar_t* wide, std::string* out) {
    if (!wide) return false;
    out->clear();
    for (; *wide; ++wide) {
        const uint32_t c = uint32_t(*wide);
        if (c < 0x80) {
            out->push_back(char(c));
        } else if (c < 0x800) {
            out->push_back(char(0xC0 | (c >> 6)));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF) return false;
            out->push_back(char(0xE0 | (c >> 12)));
            out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            out->push_back(char(0xF0 | (c >> 18)));
            out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

template <class Codec>
bool WriteWith(CDibImage* image, FILE* file, char* error, size_t errorSize) {
    Codec temp;
    temp.ShareFrom(image);
    if (temp.Encode(file)) return true;
    memcpy(error, temp.GetLastErrorText(), errorSize);
    return false;
}

}  // namespace

bool CDibImage::SaveFile(const char* fileName, ImageFormat type) {
    if (!fileName) return false;
    FILE* file = fopen(fileName, "wb");
    if (!file) return false;
    const bool result = WriteTo(file, type);
    // Bytes the stream still held may fail to reach the file (a full disk);
    // such a file is not reported as written.
    const bool streamFailed = ferror(file) != 0;
    if (fclose(file) != 0 || streamFailed) return false;
    return result;
}

bool CDibImage::SaveFileW(const wchar_t* fileName, ImageFormat type) {
    std::string path;
    if (!WideToUtf8(fileName, &path)) return false;
    return SaveFile(path.c_str(), type);
}

bool CDibImage::LoadFile(const char* fileName, ImageFormat type) {
    if (!fileName) return false;
    FILE* file = fopen(fileName, "rb");
    if (!file) return false;
    const bool result = ReadFrom(file, type);
    fclose(file);
    return result;
}

bool CDibImage::LoadFileW(const wchar_t* fileName, ImageFormat type) {
    std::string path;
    if (!WideToUtf8(fileName, &path)) return false;
    return LoadFile(path.c_str(), type);
}

bool CDibImage::WriteTo(FILE* file, ImageFormat type) {
    if (!IsSupported(type)) {
        SetLastErrorText(kUnsupported);
        return false;
    }
    switch (type) {
    case IMAGE_FORMAT_BMP:
        return WriteWith<CDibImageBmp>(this, file, m_szLastError, sizeof m_szLastError);
    case IMAGE_FORMAT_JPEG:
        return WriteWith<CDibImageJpeg>(this, file, m_szLastError, sizeof m_szLastError);
    case IMAGE_FORMAT_PNG:
        return WriteWith<CDibImagePng>(this, file, m_szLastError, sizeof m_szLastError);
    default:
        return WriteWith<CDibImageIco>(this, file, m_szLastError, sizeof m_szLastError);
    }
}

namespace {

template <class Codec>
bool ReadWith(CDibImage* image, FILE* file, char* error, size_t errorSize) {
    Codec temp;
    temp.TakeOver(image);
    if (temp.Decode(file)) {
        image->TakeOver(&temp);
        return true;
    }
    memcpy(error, temp.GetLastErrorText(), errorSize);
    return false;
}

}  // namespace

bool CDibImage::ReadFrom(FILE* file, ImageFormat type) {
    if (!IsSupported(type)) {
        SetLastErrorText(kUnsupported);
        return false;
    }
    switch (type) {
    case IMAGE_FORMAT_BMP:
        return ReadWith<CDibImageBmp>(this, file, m_szLastError, sizeof m_szLastError);
    case IMAGE_FORMAT_JPEG:
        return ReadWith<CDibImageJpeg>(this, file, m_szLastError, sizeof m_szLastError);
    case IMAGE_FORMAT_PNG:
        return ReadWith<CDibImagePng>(this, file, m_szLastError, sizeof m_szLastError);
    default:
        return ReadWith<CDibImageIco>(this, file, m_szLastError, sizeof m_szLastError);
    }
}

bool CDibImage::LoadFromResource(HRSRC resource, ImageFormat type) {
    const DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL data = LoadResource(nullptr, resource);
    if (!data) {
        SetLastErrorText("Unable to load resource!");
        return false;
    }
    const void* bytes = LockResource(data);
    if (!bytes) return false;
    FILE* temp = tmpfile();
    if (!temp) return false;
    fwrite(bytes, 1, size, temp);
    fseek(temp, 0, SEEK_SET);
    const bool result = ReadFrom(temp, type);
    fclose(temp);
    m_type = type;
    return result;
}
