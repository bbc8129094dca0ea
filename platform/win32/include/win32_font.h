// Fonts of the Win32 stand-in: records of their attributes, made by CreateFont
// and given to controls with WM_SETFONT. Nothing is rasterised; a control keeps
// the handle and the driver reads the attributes back.
//
// A font made by CreateFont belongs to its maker until DeleteObject. The fonts
// of dialog templates belong to the window system and are never deleted.
#pragma once

#include "win32_types.h"

#define LF_FACESIZE 32
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0x00
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

extern "C" {

// Null for a weight outside 0..1000; a face name longer than LF_FACESIZE - 1
// bytes is cut there, as Windows does.
WIN32_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                            DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                            DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                            DWORD pitchAndFamily, LPCSTR faceName);
WIN32_API HFONT CreateFontIndirectA(const LOGFONTA* font);

// Deletes a font made by CreateFont. FALSE for anything else: a null or stale
// handle, or a window-system font, which stays usable.
WIN32_API BOOL DeleteObject(HGDIOBJ object);

}  // extern "C"

#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
