/* The boundary header compiled as C, as a library written in C would include it. */
#include <stddef.h>

#include "win/dbx32_abi.h"

/* The record sizes as C sees them, in the order of the operations table's records. */
size_t Dbx32RecordSizesSeenFromC(size_t* sizes) {
    const size_t seen[] = {
        sizeof(Dbx32Context),   sizeof(Dbx32DesignInfo), sizeof(Dbx32Layer),    sizeof(Dbx32Item),
        sizeof(Dbx32Component), sizeof(Dbx32Pad),        sizeof(Dbx32PadStyle), sizeof(Dbx32PadShape),
        sizeof(Dbx32Attribute), sizeof(Dbx32PolyPoint),
    };
    const size_t count = sizeof seen / sizeof seen[0];
    for (size_t i = 0; i < count; ++i) sizes[i] = seen[i];
    return count;
}
