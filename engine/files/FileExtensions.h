// Lists of four-character file types with the string ID of the dialog
// filter text that goes with them; the fixed lists are the only instances.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class FileExtensions {
public:
    static const FileExtensions Settings;
    static const FileExtensions Movies;
    static const FileExtensions Images;
    static const FileExtensions Vectors;
    static const FileExtensions Text;
    static const FileExtensions Gradient;
    static const FileExtensions Targa;
    static const FileExtensions Flash;
    static const FileExtensions AllImports;
    static const FileExtensions AEPresets;
    static const FileExtensions AEGrainSigPresets;

    ~FileExtensions();
    FileExtensions(const FileExtensions&) = delete;
    FileExtensions& operator=(const FileExtensions&) = delete;

    bool Contains(UInt32 code) const;
    SInt16 GetCount() const { return fCount; }
    // The string-table entry of the calling plug-in that holds the filter
    // text (an ID above 32767 is kept as its signed 16-bit value).
    SInt16 GetFilterStringID() const { return fFilterStringID; }

    // Cuts the extension (the last '.' after the first character and what
    // follows) off name into extension (when given; it must hold as many
    // bytes as name). False, leaving name alone, for names of 256
    // characters or more, without such a '.', or ending with it; the
    // extension is empty then.
    static bool StripExtension(char* name, char* extension);

protected:
    FileExtensions(SInt16 count, const UInt32* codes, SInt16 filterStringID);
    explicit FileExtensions(SInt16 filterStringID);

private:
    SInt16 fCount;
    UInt32* fCodes;
    SInt16 fFilterStringID;
};

ZKT_END_NAMESPACE
