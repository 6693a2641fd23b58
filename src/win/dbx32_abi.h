/* The boundary of the editor's design-access library dbx32.dll as the library itself sees it.
 *
 * The 21 operations are __stdcall functions (the callee pops its arguments, so the stack-byte
 * count is part of a decorated name, e.g. _TOpenDesign@16). Arguments go in the order given
 * here; every one is 4 bytes wide on 32-bit Windows. Records travel by address as blocks of
 * bytes of their exact wire sizes, texts as NUL-terminated 8-bit strings in the system code
 * page, and every operation returns the signed 32-bit status (0 success, 32163 the end of a
 * list). A refDes argument is a component's 100-byte refDes field as the library filled it,
 * followed by one NUL.
 *
 * This header is C as well as C++. Define DBX32_BUILDING_LIBRARY when building a dbx32.dll. */
#ifndef CORVANE_WIN_DBX32_ABI_H
#define CORVANE_WIN_DBX32_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define DBX32_CALL __stdcall
#else
#define DBX32_CALL /* 64-bit Windows has one calling convention */
#endif

#if defined(DBX32_BUILDING_LIBRARY)
#define DBX32_API __declspec(dllexport)
#else
#define DBX32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The records, each as a block of its wire size (byte-aligned, so any byte buffer holds one). */
typedef struct Dbx32Context {
    uint8_t bytes[28];
} Dbx32Context;
typedef struct Dbx32DesignInfo {
    uint8_t bytes[856];
} Dbx32DesignInfo;
typedef struct Dbx32Layer {
    uint8_t bytes[148];
} Dbx32Layer;
typedef struct Dbx32Item {
    uint8_t bytes[9700];
} Dbx32Item;
typedef struct Dbx32Component {
    uint8_t bytes[932];
} Dbx32Component;
typedef struct Dbx32Pad {
    uint8_t bytes[484];
} Dbx32Pad;
typedef struct Dbx32PadStyle {
    uint8_t bytes[136];
} Dbx32PadStyle;
typedef struct Dbx32PadShape {
    uint8_t bytes[104];
} Dbx32PadShape;
typedef struct Dbx32Attribute {
    uint8_t bytes[1212];
} Dbx32Attribute;
typedef struct Dbx32PolyPoint {
    uint8_t bytes[320];
} Dbx32PolyPoint;

typedef int32_t Dbx32Status;

/* The operations, in the order of the operations table. */
DBX32_API Dbx32Status DBX32_CALL TOpenDesign(int32_t reserved, int32_t timeout, const char* applicationName,
                                             Dbx32Context* context);
DBX32_API Dbx32Status DBX32_CALL TCloseDesign(Dbx32Context* context, const char* name);
DBX32_API Dbx32Status DBX32_CALL TGetDesignInfo(Dbx32Context* context, Dbx32DesignInfo* designInfo);
DBX32_API Dbx32Status DBX32_CALL TGetLayerByName(Dbx32Context* context, const char* layerName, Dbx32Layer* layer);
DBX32_API Dbx32Status DBX32_CALL TGetLayerById(Dbx32Context* context, int32_t layerId, Dbx32Layer* layer);
DBX32_API Dbx32Status DBX32_CALL TGetFirstLayerItem(Dbx32Context* context, int32_t layerId, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetNextLayerItem(Dbx32Context* context, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetFirstSelectedItem(Dbx32Context* context, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetNextSelectedItem(Dbx32Context* context, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetFirstComponent(Dbx32Context* context, Dbx32Component* component);
DBX32_API Dbx32Status DBX32_CALL TGetNextComponent(Dbx32Context* context, Dbx32Component* component);
DBX32_API Dbx32Status DBX32_CALL TGetFirstCompPad(Dbx32Context* context, const char* refDes, Dbx32Pad* pad);
DBX32_API Dbx32Status DBX32_CALL TGetNextCompPad(Dbx32Context* context, Dbx32Pad* pad);
DBX32_API Dbx32Status DBX32_CALL TGetFirstCompItem(Dbx32Context* context, const char* refDes, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetNextCompItem(Dbx32Context* context, Dbx32Item* item);
DBX32_API Dbx32Status DBX32_CALL TGetFirstCompAttribute(Dbx32Context* context, const char* refDes,
                                                        Dbx32Attribute* attribute);
DBX32_API Dbx32Status DBX32_CALL TGetNextCompAttribute(Dbx32Context* context, Dbx32Attribute* attribute);
DBX32_API Dbx32Status DBX32_CALL TGetPadStyle(Dbx32Context* context, int32_t styleId, Dbx32PadStyle* padStyle);
DBX32_API Dbx32Status DBX32_CALL TGetPadShapeByLayer(Dbx32Context* context, int32_t styleId, int32_t layerId,
                                                     Dbx32PadShape* padShape);
DBX32_API Dbx32Status DBX32_CALL TGetFirstPolyPoint(Dbx32Context* context, int32_t polygonId,
                                                    Dbx32PolyPoint* polyPoint);
DBX32_API Dbx32Status DBX32_CALL TGetNextPolyPoint(Dbx32Context* context, Dbx32PolyPoint* polyPoint);

/* The same operations as pointer types, for a program that looks them up at run time. */
typedef Dbx32Status(DBX32_CALL* Dbx32TOpenDesign)(int32_t, int32_t, const char*, Dbx32Context*);
typedef Dbx32Status(DBX32_CALL* Dbx32TCloseDesign)(Dbx32Context*, const char*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetDesignInfo)(Dbx32Context*, Dbx32DesignInfo*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetLayerByName)(Dbx32Context*, const char*, Dbx32Layer*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetLayerById)(Dbx32Context*, int32_t, Dbx32Layer*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstLayerItem)(Dbx32Context*, int32_t, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextLayerItem)(Dbx32Context*, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstSelectedItem)(Dbx32Context*, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextSelectedItem)(Dbx32Context*, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstComponent)(Dbx32Context*, Dbx32Component*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextComponent)(Dbx32Context*, Dbx32Component*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstCompPad)(Dbx32Context*, const char*, Dbx32Pad*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextCompPad)(Dbx32Context*, Dbx32Pad*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstCompItem)(Dbx32Context*, const char*, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextCompItem)(Dbx32Context*, Dbx32Item*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstCompAttribute)(Dbx32Context*, const char*, Dbx32Attribute*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextCompAttribute)(Dbx32Context*, Dbx32Attribute*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetPadStyle)(Dbx32Context*, int32_t, Dbx32PadStyle*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetPadShapeByLayer)(Dbx32Context*, int32_t, int32_t, Dbx32PadShape*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetFirstPolyPoint)(Dbx32Context*, int32_t, Dbx32PolyPoint*);
typedef Dbx32Status(DBX32_CALL* Dbx32TGetNextPolyPoint)(Dbx32Context*, Dbx32PolyPoint*);

#ifdef __cplusplus
}

#include "dbx/dbx_operations.h"

/* Every operation pops the bytes that the operations table gives (what a 32-bit build can tell). */
namespace corvane::dbx32 {
template <typename... Arguments>
constexpr int ArgumentBytes(Dbx32Status(DBX32_CALL*)(Arguments...)) {
    return static_cast<int>((0 + ... + sizeof(Arguments)));
}
#define CORVANE_DBX32_CHECK(name, stackBytes) \
    static_assert(sizeof(void*) != 4 || ArgumentBytes(&::name) == stackBytes, #name " pops the table's bytes");
CORVANE_DBX_OPERATIONS(CORVANE_DBX32_CHECK)
#undef CORVANE_DBX32_CHECK
}  // namespace corvane::dbx32
#endif

#endif /* CORVANE_WIN_DBX32_ABI_H */
