/* The build note's layout, for the C that emits the note (the build identity
   object, cmake/ZktBuildIdentity.cmake) and the C++ that reads and seals it.
   The note is an allocated ELF note of the name "ZKT", in a PT_NOTE the loader
   sees, whose description holds: the build identity (its characters, no
   terminator), the seal's version (0 until zkt-seal sealed the file), the
   number of ranges sealed, the digest of their bytes and the ranges, each
   the virtual address and size of bytes the file maps; integers 64-bit or
   32-bit little-endian. After the ranges come the address and size of the
   resource section, so that a file whose section headers are gone still
   gives its resources as it maps them. */
#ifndef ZKT_BUILD_NOTE_LAYOUT_H
#define ZKT_BUILD_NOTE_LAYOUT_H

#define ZKT_BUILD_NOTE_TYPE 1
#define ZKT_IDENTITY_BYTES 32
#define ZKT_SEAL_VERSION 1
#define ZKT_SEAL_DIGEST_BYTES 16
#define ZKT_SEAL_RANGES 8
/* version, count, digest, ranges, resources */
#define ZKT_SEAL_BYTES (4 + 4 + ZKT_SEAL_DIGEST_BYTES + ZKT_SEAL_RANGES * 16 + 16)
#define ZKT_BUILD_NOTE_BYTES (ZKT_IDENTITY_BYTES + ZKT_SEAL_BYTES)

#endif
