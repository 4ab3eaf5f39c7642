// The flat resource blob a module carries in its allocated section
// "zkt_rsrc", written by the resource compiler (tools/) and read by
// libzktport. Every number is little-endian.
//
//   offset 0   magic "ZKTR"
//          4   uint16 version (1)
//          6   uint16 reserved (0)
//          8   uint32 entry count N
//         12   N entries of 16 bytes:
//                uint32 type   key (see below)
//                uint32 name   key
//                uint32 data   offset of the resource's bytes from the blob start
//                uint32 size   number of bytes
//   then the NUL-terminated type and name texts, then the data blocks, each
//   starting on a 4-byte boundary.
//
// A key with bit 31 set is an integer ID in its low 16 bits (the other bits
// 0); otherwise it is the offset of a NUL-terminated text in the blob.
// Entries are sorted by type, then named resources before numbered ones,
// names by their bytes, IDs ascending; a type and name pair occurs once.
#pragma once

#include <stdint.h>

#define ZKT_RSRC_MAGIC "ZKTR"
#define ZKT_RSRC_VERSION 1
#define ZKT_RSRC_HEADER_SIZE 12
#define ZKT_RSRC_ENTRY_SIZE 16
#define ZKT_RSRC_INT_KEY 0x80000000u

// Integer resource types with the numbers the Win32 resource types have.
enum { ZKT_RT_BITMAP = 2, ZKT_RT_DIALOG = 5, ZKT_RT_STRING = 6, ZKT_RT_VERSION = 16 };

// A version resource (RT_VERSION, ID 1): uint32 0xFEEF04BD, the file
// version (uint32 most significant half, uint32 least significant half),
// the product version (the same), uint16 translation count N, N pairs of
// uint16 language and uint16 code page, then string entries to the end,
// each three zero-terminated texts: the table (eight hex digits, language
// then code page, as "040904b0"), the name and the value.
#define ZKT_VERSION_SIGNATURE 0xFEEF04BDu

// A bitmap resource: a 40-byte header (biSize 40, int32 width, int32 height
// with a positive height meaning bottom-up rows, uint16 planes 1, uint16 bits
// 32, uint32 compression 0, then 20 bytes that are 0) followed by the rows,
// each width * 4 bytes of blue, green, red and a fourth byte of no colour.
#define ZKT_BITMAP_HEADER_SIZE 40
