// The host plug-in interface as this project defines it: the value types and
// handles that cross the boundary between the host and a plug-in. Header-only;
// shared by host/ and by the plug-in. Widths of the 16-bit and 32-bit fields are
// fixed; every field that holds an address is pointer-sized (this build is 64-bit).
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint16_t ASBool;   // tested in its low 16 bits, both ways
typedef uint16_t ASAtom;
typedef int16_t ASInt16;
typedef uint16_t ASUns16;
typedef int32_t ASInt32;
typedef uint32_t ASUns32;
typedef int32_t ASFixed;   // 16.16 fixed point
typedef size_t os_size_t;

#define ASFixedOne ((ASFixed)0x10000)
#define ASFixedZero ((ASFixed)0)

typedef ASInt16 AVDevCoord;

struct ASFixedPoint {
    ASFixed h;
    ASFixed v;
};

// User space, y up.
struct ASFixedRect {
    ASFixed left;
    ASFixed top;
    ASFixed right;
    ASFixed bottom;
};

struct ASFixedMatrix {
    ASFixed a, b, c, d, h, v;
};

// Device pixels of a page view, y down.
struct AVRect {
    AVDevCoord left;
    AVDevCoord top;
    AVDevCoord right;
    AVDevCoord bottom;
};
static_assert(sizeof(AVRect) == 8, "AVRect is four 16-bit values");

struct Quad {
    ASFixedPoint tl;
    ASFixedPoint tr;
    ASFixedPoint bl;
    ASFixedPoint br;
};

// A bookmark of a document's outline: an 8-byte value, passed and returned as
// two 32-bit words. Only the host reads them; {0, 0} denotes no bookmark.
struct PDBookmark {
    ASInt32 id;
    ASInt32 gen;
};
static_assert(sizeof(PDBookmark) == 8, "PDBookmark is two 32-bit words");

enum { PDDeviceGray = 0, PDDeviceRGB = 1, PDDeviceCMYK = 2 };

struct PDColorValueRec {
    ASInt16 space;
    ASFixed value[4];
};
typedef PDColorValueRec* PDColorValue;

// The graphic state of a page-content element. Only the line width is part of
// the contract; the rest of the 164 bytes is the host's own.
struct PDEGraphicState {
    uint8_t fill[48];
    ASFixed lineWidth;
    uint8_t rest[112];
};
static_assert(sizeof(PDEGraphicState) == 164, "PDEGraphicState is a 164-byte record");

// Page-content element types.
enum { kPDEText = 1, kPDEPath = 2, kPDEImage = 3, kPDEForm = 4, kPDEPS = 5, kPDEXObject = 6,
       kPDEClip = 7, kPDEShading = 8, kPDEContainer = 9 };

// Path-data codes: each code word is followed by its ASFixed operands.
enum { kPDEMoveTo = 0, kPDELineTo = 1, kPDECurveTo = 2, kPDECurveToV = 3, kPDECurveToY = 4,
       kPDERect = 5, kPDEClosePath = 6 };

// Permission bits.
enum { pdPermOpen = 0x01, pdPermSecure = 0x02, pdPermPrint = 0x04, pdPermEdit = 0x08,
       pdPermCopy = 0x10, pdPermEditNotes = 0x20 };

// View modes and zoom types.
typedef ASInt32 PDPageMode;
enum { PDDontCare = 0, PDUseNone = 1, PDUseThumbs = 2, PDUseBookmarks = 3, PDFullScreen = 4 };
typedef ASInt32 AVZoomType;
enum { AVZoomNoVary = 0, AVZoomFitPage = 1, AVZoomFitWidth = 2, AVZoomFitHeight = 3,
       AVZoomFitVisibleWidth = 4 };

// Opaque handles. The host defines the structures; a plug-in only passes them on.
typedef struct _t_ASExtension* ASExtension;
typedef struct _t_AVDoc* AVDoc;
typedef struct _t_AVPageView* AVPageView;
typedef struct _t_AVMenubar* AVMenubar;
typedef struct _t_AVMenu* AVMenu;
typedef struct _t_AVMenuItem* AVMenuItem;
typedef struct _t_AVIcon* AVIcon;
typedef struct _t_PDDoc* PDDoc;
typedef struct _t_PDPage* PDPage;
typedef struct _t_PDWordFinder* PDWordFinder;
typedef struct _t_PDWord* PDWord;
typedef struct _t_PDStyle* PDStyle;
typedef struct _t_PDFont* PDFont;
typedef struct _t_ASFile* ASFile;
typedef struct _t_ASPathName* ASPathName;
typedef struct _t_ASFileSys* ASFileSys;
typedef struct _t_PDEObject* PDEObject;
typedef PDEObject PDEElement;
typedef PDEObject PDEText;
typedef PDEObject PDEPath;
typedef PDEObject PDEContent;

// Win32 handles as the window system stand-in declares them (identical
// redeclarations, so either header may come first).
struct HWND__;
typedef HWND__* HWND;
struct HDC__;
typedef HDC__* HDC;

// A callback handle is callable as the procedure it was made from.
typedef void* ASCallback;

// Host function table: procedure addresses indexed by selector.
struct HostFunctionTable {
    const char* name;
    ASUns32 version;
    ASUns32 count;         // valid selectors are 0 .. count - 1
    void* const* procs;    // null where the host implements nothing
};
typedef const HostFunctionTable* HFT;

// Exception frames: the frame is a setjmp buffer; the restore procedure jumps back.
typedef void (*ACRestoreProc)(void* frame);

// Procedures a plug-in hands the host.
typedef ASBool (*PlugInStageProc)(void);
typedef void (*AVExecuteProc)(void* clientData);
typedef ASBool (*AVComputeEnabledProc)(void* clientData);
typedef ASBool (*CancelProc)(void* clientData);

// Set-up protocol. The 32-bit words of the original layout that hold addresses
// are pointer-sized here.
struct PlugInSetupRecord {
    ASUns32 version;          // 0x20000
    ASExtension extensionId;
    HFT coreHFT;
    ASCallback handshakeCallback;   // written by the plug-in
};

struct PlugInHandshakeRecord {
    ASUns32 reserved0;          // not read
    ASUns16 reserved1;          // not read
    ASAtom extensionName;       // written by the plug-in
    ASCallback exportHFTsCallback;
    ASCallback importReplaceAndRegisterCallback;
    ASCallback initCallback;
    ASCallback unloadCallback;
};

typedef ASBool (*PlugInSetupProc)(ASUns32 version, PlugInSetupRecord* record);
typedef ASBool (*PlugInHandshakeProc)(ASUns32 version, PlugInHandshakeRecord* record);
typedef ASBool (*PlugInMainProc)(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                                 PlugInSetupProc* setupProc, void* windowsData);

#define HANDSHAKE_VERSION 0x20000u
#define HFT_VERSION 0x40000u

// Progress-monitor layout: a size word, then six procedures.
typedef void (*ProgressBeginEndProc)(void* clientData);
typedef void (*ProgressSetProc)(ASInt32 value, void* clientData);
typedef ASInt32 (*ProgressGetProc)(void* clientData);
struct ProgressMonitorRecord {
    ASUns32 size;
    ASCallback beginOperation;
    ASCallback endOperation;
    ASCallback setDuration;
    ASCallback setCurrValue;
    ASCallback getDuration;
    ASCallback getCurrValue;
};
