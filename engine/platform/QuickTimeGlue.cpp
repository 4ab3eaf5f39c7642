/*
 * Starts QuickTime from a library found at run time and forwards calls to it through function
 * pointers looked up by name. LoadQuickTime fills the shared gQuickTime record, runs
 * InitializeQTML, the Gestalt version check and EnterMovies in that order, and sets the loaded
 * flag last. IsQuickTimeLoaded, QTNewGWorldFromPtr and the record's destructor go by that flag, so
 * a start that stopped part way counts as no QuickTime. Failures leave LoadQuickTime as an
 * LException, after a warning box in some cases.
 */
#include "QuickTimeGlue.h"

#include "AlertBox.h"
#include "foundation/LException.h"

#include "zktport/Modules.h"

#include <map>
#include <string>

ZKT_BEGIN_NAMESPACE

const char* const kQuickTimeEntryNames[] = {
    "InitializeQTML",
    "TerminateQTML",
    "EnterMovies",
    "ExitMovies",
    "GetMoviesError",
    "OpenMovieFile",
    "CloseMovieFile",
    "NewMovieFromFile",
    "DisposeMovie",
    "DisposeHandle",
    "GetMovieTimeScale",
    "GetMovieDuration",
    "GetMoviePict",
    "GetGraphicsImporterForFile",
    "GraphicsImportGetAsPicture",
    "FSMakeFSSpec",
    "GraphicsImportGetBoundsRect",
    "SetGWorld",
    "GetGWorld",
    "DisposeGWorld",
    "GetGWorldPixMap",
    "UnlockPixels",
    "NewGWorld",
    "LockPixels",
    "NewGWorldFromPtr",
    "GraphicsImportSetGWorld",
    "GraphicsImportDraw",
    "GetMovieNaturalBoundsRect",
    "GetMovieBox",
    "SetMovieBox",
    "SetMovieActive",
    "GetMovieTrackCount",
    "GetMovieIndTrack",
    "GetTrackMedia",
    "GetMediaHandlerDescription",
    "SetTrackEnabled",
    "SetMovieGWorld",
    "SetMovieTimeValue",
    "MoviesTask",
    "GetTrackDimensions",
    "CloseComponent",
    "OpenDefaultComponent",
    "CreateMovieFile",
    "SCCompressSequenceFrame",
    "AddMediaSample",
    "SCRequestSequenceSettings",
    "SCRequestImageSettings",
    "SCSetTestImagePictHandle",
    "SCCompressSequenceEnd",
    "EndMediaEdits",
    "InsertMediaIntoTrack",
    "GetMediaDuration",
    "PutMovieIntoDataFork",
    "AddMovieResource",
    "UpdateMovieResource",
    "DeleteTrackSegment",
    "GetTrackDuration",
    "NewTrackMedia",
    "NewMovieTrack",
    "SCCompressSequenceBegin",
    "BeginMediaEdits",
    "SCGetInfo",
    "SCSetInfo",
    "GetCodecInfo",
    "FindCodec",
    "FlattenMovie",
    "FlattenMovieData",
    "SCSetTestImagePixMap",
    "SCCompressImage",
    "FSDelete",
    "StartMovie",
    "GetMovieRate",
    "GetMovieVolume",
    "SetMovieRate",
    "SetMovieVolume",
    "SetMovieProgressProc",
    "StandardGetFile",
    "StandardPutFile",
    "StandardGetFilePreview",
    "FSSpecToNativePathName",
    "NewAliasMinimal",
    "GetMovieImporterForDataRef",
    "GetMediaTimeScale",
    "GetMediaSample",
    "GetSoundHeaderOffset",
    "GetMediaSampleDescription",
    "NewHandle",
    "NewHandleClear",
    "GetHandleSize",
    "SetHandleSize",
    "HLock",
    "HUnlock",
    "GetSoundDescriptionExtension",
    "SoundConverterSetInfo",
    "SoundConverterOpen",
    "SoundConverterGetBufferSizes",
    "SoundConverterBeginConversion",
    "SoundConverterConvertBuffer",
    "SoundConverterEndConversion",
    "SoundConverterClose",
    "GetNativeWindowPort",
    "CreatePortAssociation",
    "DestroyPortAssociation",
    "SetMoviePlayHints",
    "GetMovieTimeBase",
    "SetTimeBaseFlags",
    "LoadTrackIntoRam",
    "PrerollMovie",
    "GetMaxCompressionSize",
    "FCompressImage",
    "SetMovieTimeScale",
    "FSpDelete",
    "TrackTimeToMediaTime",
    "GetMovieGWorld",
    "StopMovie",
    "DisposeMovieTrack",
    "SetMovieActiveSegment",
    "SetMovieDefaultDataRef",
    "GetMovieDefaultDataRef",
    "GetMovieActiveSegment",
    "GetMovieTime",
    "GetMovieIndTrackType",
    "OpenMixerSoundComponent",
    "CloseMixerSoundComponent",
    "GetComponentInfo",
    "SoundComponentSetOutput",
    "SoundComponentAddSource",
    "SoundComponentRemoveSource",
    "SoundComponentGetInfo",
    "SoundComponentSetInfo",
    "SoundComponentSetSource",
    "SoundComponentPlaySourceBuffer",
    "SoundComponentGetSourceData",
    "GetCompressionInfo",
    "GetTrackMovie",
    "GetTrackVolume",
    "GetMediaHandler",
    "MediaGetSoundBalance",
    "GetTrackNextInterestingTime",
    "GetMediaNextInterestingTime",
    "GetTrackEditRate",
    "ConvertTimeScale",
    "GetMediaSampleDescriptionCount",
    "CompFixMul",
    "GetTrackOffset",
    "InsertTrackSegment",
    "CopyTrackSettings",
    "GetMediaDataRefCount",
    "GetMediaDataRef",
    "AddMediaDataRef",
    "NewMovie",
    "MediaSetSoundLevelMeteringEnabled",
    "MediaGetSoundLevelMeterInfo",
    "GetMovieActive",
    "SetMediaDefaultDataRefIndex",
    "GetMovieDataSize64",
    "Gestalt",
    "GetMediaSampleReference",
};
// Taken from the array itself, so a name added above is resolved without a second edit.
const int kQuickTimeEntryCount =
    static_cast<int>(sizeof kQuickTimeEntryNames / sizeof kQuickTimeEntryNames[0]);

namespace {

// The entry points the engine calls, with QuickTime's 32-bit widths.
typedef SInt16 (*InitializeQTMLProc)(SInt32 flags);
typedef SInt16 (*GestaltProc)(UInt32 selector, SInt32* response);
typedef SInt16 (*EnterMoviesProc)();
typedef void (*ExitMoviesProc)();
typedef void (*TerminateQTMLProc)();
typedef SInt16 (*NewGWorldFromPtrProc)(void** gworld, UInt32 pixelFormat, const Rect* bounds,
                                       void* colorTable, void* device, UInt32 flags,
                                       void* baseAddress, SInt32 rowBytes);

const SInt16 kMissing = -4;
const SInt16 kNotInstalled = -2093;
// Compared as a plain signed number: 0x03FFFFFF is refused, 0x04008000 itself passes.
const SInt32 kLeastVersion = 0x04008000;

// The process's one record of the library. The library handle and entries may be filled while
// loaded is still false, after a start that failed in a later step.
struct QuickTime {
    HMODULE library = nullptr;
    std::map<std::string, void*> entries; // null for a name not found
    bool loaded = false;

    // Gives null both for a name not in the map and for one the library did not export, so callers
    // need a single test. It uses find because operator[] would add the unknown name.
    void* Entry(const char* name) const {
        auto it = entries.find(name);
        return it == entries.end() ? nullptr : it->second;
    }

    // Stops QuickTime when the engine is unloaded.
    ~QuickTime() {
        // The flag is set after EnterMovies succeeded, so the calls below pair with a finished
        // start.
        if (!loaded)
            return;
        // The start is undone in reverse: ExitMovies, then TerminateQTML. The library goes last
        // because both pointers lead into its code.
        if (auto exitMovies = reinterpret_cast<ExitMoviesProc>(Entry("ExitMovies")))
            exitMovies();
        if (auto terminate = reinterpret_cast<TerminateQTMLProc>(Entry("TerminateQTML")))
            terminate();
        if (library)
            FreeLibrary(library);
    }
};

QuickTime gQuickTime;

// Shows the warning, if wanted and given, before the throw, since nothing after the throw runs.
// The error is narrowed to the 16 bits LException takes; -2093 and -4 fit unchanged.
[[noreturn]] void Fail(SInt32 error, bool showWarnings, const char* warning) {
    if (showWarnings && warning)
        PostStringAlert(warning);
    throw LException(static_cast<SInt16>(error));
}

} // namespace

SInt32 LoadQuickTime(bool showWarnings) {
    // A later call after a success ends here, so InitializeQTML and EnterMovies are not run a
    // second time.
    if (gQuickTime.loaded)
        return 0;
    // Stays -4 when the library is not found, which the test after the block then throws.
    SInt32 error = kMissing;
    HMODULE library = LoadLibraryA("qtmlClient.dll");
    if (library) {
        // A retry after a failed start finds the handle of the earlier attempt still here.
        // LoadLibraryA has counted one more reference by then, and FreeLibrary gives that one
        // back.
        if (!gQuickTime.library)
            gQuickTime.library = library;
        else
            FreeLibrary(library); // one load is kept
        // Names that are not found are stored as null and are no error here. The start itself
        // needs just InitializeQTML, Gestalt and EnterMovies; other entries are tested where they
        // are called.
        for (int i = 0; i < kQuickTimeEntryCount; ++i)
            gQuickTime.entries[kQuickTimeEntryNames[i]] =
                GetProcAddress(gQuickTime.library, kQuickTimeEntryNames[i]);
        auto initialize = reinterpret_cast<InitializeQTMLProc>(gQuickTime.Entry("InitializeQTML"));
        error = initialize ? initialize(0) : kMissing;
    }
    // This failure shows no box even when warnings are wanted; the caller learns of it from the
    // exception alone.
    if (error != 0)
        Fail(error, false, nullptr);
    SInt32 version = 0;
    auto gestalt = reinterpret_cast<GestaltProc>(gQuickTime.Entry("Gestalt"));
    // A missing Gestalt is reported as -2093, not as -4 like the other two entries the start
    // needs. A nonzero answer means that version was not filled in.
    if (!gestalt || gestalt(ZKT_FOURCC('q', 't', 'i', 'm'), &version) != 0)
        Fail(kNotInstalled, showWarnings, "WARNING: QuickTime not installed");
    if (version < kLeastVersion)
        Fail(kNotInstalled, showWarnings, "WARNING: the version of QuickTime installed is too old");
    auto enterMovies = reinterpret_cast<EnterMoviesProc>(gQuickTime.Entry("EnterMovies"));
    error = enterMovies ? enterMovies() : kMissing;
    if (error != 0)
        Fail(error, showWarnings, "WARNING: Unable to initialize Quicktime");
    // Set only now, because from here on the destructor will call ExitMovies and TerminateQTML.
    gQuickTime.loaded = true;
    return 0;
}

bool IsQuickTimeLoaded() {
    return gQuickTime.loaded;
}

SInt32 QTNewGWorldFromPtr(void** gworld, UInt32 pixelFormat, const Rect* bounds, void* colorTable,
                          void* device, UInt32 flags, void* baseAddress, SInt32 rowBytes) {
    // Zero is also QuickTime's own code for success, so a caller sees that no world was made from
    // gworld keeping its old value, not from the result.
    if (!gQuickTime.loaded)
        return 0;
    auto make = reinterpret_cast<NewGWorldFromPtrProc>(gQuickTime.Entry("NewGWorldFromPtr"));
    if (!make)
        return 0;
    return make(gworld, pixelFormat, bounds, colorTable, device, flags, baseAddress, rowBytes);
}

ZKT_END_NAMESPACE
