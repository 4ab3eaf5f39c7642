/* The effect plug-in interface between a host and a plug-in: the command
 * selectors, the records handed to the entry point, their flags and the
 * callbacks a plug-in may make. Field layouts are this system's own; code
 * takes record sizes from sizeof. Widths follow the interface's 32-bit
 * origins (int32_t where it says long); pointers are native. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PF_Err;
typedef int32_t PF_Fixed; /* 16.16 */
typedef uint8_t PF_Boolean;

/* Opaque host objects: the plug-in hands them back, never looks inside. */
typedef struct PF_OpaqueEffectRef* PF_ProgPtr;
typedef struct PF_OpaqueHandle* PF_Handle;
typedef struct PF_OpaquePath* PF_PathOutlinePtr;

enum { PF_Err_NONE = 0 };

/* Command selectors. */
enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_2 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
    PF_Cmd_NUM_CMDS = 23
};

/* The version handshake a 16-bit build sends its 8-bit twin; the twin
 * answers its preset version without reading any other argument. */
enum { ZKT_Cmd_VERSION_HANDSHAKE = -1 };

/* The value the maker's own editing host writes into
 * PF_InteractCallbacks.maker_host_marker. */
#define ZKT_MAKER_HOST_MARKER 0x564B4648u /* 'VKFH' */

/* Output flags (PF_OutData.out_flags). */
enum {
    PF_OutFlag_KEEP_RESOURCE_OPEN = 0x00000001,
    PF_OutFlag_WIDE_TIME_INPUT = 0x00000002,
    PF_OutFlag_NON_PARAM_VARY = 0x00000004,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x00000010,
    PF_OutFlag_SEND_DO_DIALOG = 0x00000080,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x00000100,
    PF_OutFlag_CUSTOM_UI = 0x00008000,
    PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000
};

/* PF_InData.quality */
enum { PF_Quality_LO = 0, PF_Quality_HI = 1 };

/* PF_InData.field */
enum { PF_Field_FRAME = 0, PF_Field_UPPER = 1, PF_Field_LOWER = 2 };

typedef struct PF_RationalScale {
    int32_t num;
    uint32_t den;
} PF_RationalScale;

/* Vertical first, 16-bit edges. */
typedef struct PF_Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} PF_Rect;

typedef struct PF_Point {
    int16_t h;
    int16_t v;
} PF_Point;

/* 8 bits per channel. */
typedef struct PF_Pixel {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
} PF_Pixel;

/* 16 bits per channel, full scale 0x8000. */
typedef struct PF_Pixel16 {
    uint16_t alpha;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} PF_Pixel16;

/* PF_LayerDef.world_flags */
enum { PF_WorldFlag_DEEP = 1 << 0, PF_WorldFlag_WRITEABLE = 1 << 1 };

/* Flags of the new-world callback. */
enum { PF_NewWorldFlag_CLEAR_PIXELS = 1 << 0, PF_NewWorldFlag_DEEP_PIXELS = 1 << 1 };

/* A host world: the output image, a layer parameter's image, a world the
 * host made for the plug-in. Rows are top-down, rowbytes apart. */
typedef struct PF_LayerDef {
    int32_t world_flags;
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    void* data;      /* null: no pixels */
    void* layer_ref; /* non-null when a layer parameter names a layer */
    void* reserved1;
    PF_Rect extent_hint;
    void* platform_ref;
    PF_RationalScale pix_aspect_ratio;
    int32_t origin_x;
    int32_t origin_y;
    int32_t dephault; /* a layer parameter's default: 0 none, else the input layer */
} PF_LayerDef;

typedef PF_LayerDef PF_EffectWorld;

/* Parameter types. */
enum {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_CUSTOM = 8,
    PF_Param_NO_DATA = 9,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_ARBITRARY_DATA = 11,
    PF_Param_PATH = 12,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
    PF_Param_BUTTON = 15
};

/* PF_ParamDef.flags */
enum {
    PF_ParamFlag_CANNOT_TIME_VARY = 0x02,
    PF_ParamFlag_CANNOT_INTERP = 0x04,
    PF_ParamFlag_SEPARATE = 0x10,
    PF_ParamFlag_START_COLLAPSED = 0x20,
    PF_ParamFlag_SUPERVISE = 0x40
};

/* PF_ParamDef.ui_flags */
enum { PF_PUI_SEPARATOR = 0x10, PF_PUI_DISABLED = 0x20 };
/* A row that draws its own control area (ui_width by ui_height). */
enum { PF_PUI_CONTROL = 0x02 };

/* PF_ParamDef.uu.change_flags */
enum { PF_ChangeFlag_CHANGED_VALUE = 1 };

/* Display flags of the sliders. */
enum { PF_ValueDisplayFlag_PERCENT = 1 };

enum { PF_MAX_EFFECT_PARAM_NAME_LEN = 31, PF_MAX_SLIDER_TEXT_LEN = 31 };

typedef struct PF_SliderDef {
    int32_t value;
    char value_str[PF_MAX_SLIDER_TEXT_LEN + 1];
    char value_desc[PF_MAX_SLIDER_TEXT_LEN + 1];
    int32_t valid_min, valid_max;
    int32_t slider_min, slider_max;
    int32_t dephault;
} PF_SliderDef;

typedef struct PF_FixedSliderDef {
    PF_Fixed value;
    char value_str[PF_MAX_SLIDER_TEXT_LEN + 1];
    char value_desc[PF_MAX_SLIDER_TEXT_LEN + 1];
    PF_Fixed valid_min, valid_max;
    PF_Fixed slider_min, slider_max;
    PF_Fixed dephault;
    int16_t precision;
    int16_t display_flags;
} PF_FixedSliderDef;

typedef struct PF_FloatSliderDef {
    double value;
    float valid_min, valid_max;
    float slider_min, slider_max;
    float dephault;
    int16_t precision;
    int16_t display_flags;
} PF_FloatSliderDef;

typedef struct PF_AngleDef {
    PF_Fixed value; /* degrees, 16.16 */
    PF_Fixed dephault;
    PF_Fixed valid_min, valid_max;
} PF_AngleDef;

typedef struct PF_CheckBoxDef {
    int32_t value;
    int32_t dephault;
    const char* nameptr; /* the text beside the box */
} PF_CheckBoxDef;

typedef struct PF_ButtonDef {
    int32_t value;
    const char* namesptr; /* the button's text */
} PF_ButtonDef;

typedef struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
} PF_ColorDef;

/* Point values in layer pixels, 16.16; defaults in percent of the layer. */
typedef struct PF_PointDef {
    PF_Fixed x_value;
    PF_Fixed y_value;
    uint8_t restrict_bounds;
    PF_Fixed x_dephault;
    PF_Fixed y_dephault;
} PF_PointDef;

/* Choices are 1-based; namesptr holds them separated by '|'. */
typedef struct PF_PopupDef {
    int32_t value;
    int16_t num_choices;
    int16_t dephault;
    const char* namesptr;
} PF_PopupDef;

typedef struct PF_PathDef {
    uint32_t path_id; /* 0: no mask chosen */
    int32_t reserved0;
    int32_t dephault;
} PF_PathDef;

typedef struct PF_ArbitraryDef {
    int16_t id;
    int16_t pad;
    PF_Handle dephault;
    PF_Handle value;
    void* refconPV;
} PF_ArbitraryDef;

typedef union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FixedSliderDef fd;
    PF_FloatSliderDef fs;
    PF_AngleDef ad;
    PF_CheckBoxDef bd;
    PF_ButtonDef button_d;
    PF_ColorDef cd;
    PF_PointDef td;
    PF_PopupDef pd;
    PF_PathDef path_d;
    PF_ArbitraryDef arb_d;
} PF_ParamDefUnion;

/* One parameter: as the plug-in declares it at PARAMS_SETUP, and as the host
 * hands its value back in the parameter array or a check-out. */
typedef struct PF_ParamDef {
    union {
        int32_t id;           /* when declared */
        int32_t change_flags; /* when handed back */
    } uu;
    int32_t ui_flags;
    int16_t ui_width;
    int16_t ui_height;
    int32_t param_type;
    char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    int32_t flags;
    PF_ParamDefUnion u;
} PF_ParamDef;

typedef PF_ParamDef** PF_ParamList;

/* Custom-interface registration. */
enum { PF_EI_COMP_WINDOW = 1, PF_EI_LAYER_WINDOW = 2, PF_EI_EFFECT_WINDOW = 4 };

typedef struct PF_CustomUIInfo {
    int32_t reserved;
    int32_t events; /* PF_EI_ mask */
    int32_t comp_ui_width, comp_ui_height, comp_ui_alignment;
    int32_t layer_ui_width, layer_ui_height, layer_ui_alignment;
    int32_t preview_ui_width, preview_ui_height, preview_ui_alignment;
} PF_CustomUIInfo;

/* Events (EVENT calls). */
enum { PF_Window_COMP = 0, PF_Window_LAYER = 1, PF_Window_EFFECT = 2 };

enum {
    PF_Event_NEW_CONTEXT = 0,
    PF_Event_ACTIVATE = 1,
    PF_Event_DO_CLICK = 2,
    PF_Event_DRAG = 3,
    PF_Event_DRAW = 4,
    PF_Event_DEACTIVATE = 5,
    PF_Event_CLOSE_CONTEXT = 6,
    PF_Event_IDLE = 7
};

typedef struct PF_EventContext {
    int32_t window_type; /* PF_Window_ */
    int32_t param_index; /* effect window: the host index of the parameter's row */
    int32_t current_frame;
    int32_t reserved;
} PF_EventContext;

/* get_cgraf_data selectors */
enum { PF_CGrafData_DC = 0 };

typedef struct PF_DoClickEventInfo {
    uint32_t when;         /* time stamp */
    PF_Point screen_point; /* the click, in the window */
    int32_t num_clicks;
    int32_t modifiers;
    int32_t continue_refcon[4];
    PF_Boolean send_drag;
    PF_Boolean last_time; /* the final event of a drag */
} PF_DoClickEventInfo;

typedef struct PF_DrawEventInfo {
    PF_Rect update_rect;
    int32_t depth;
} PF_DrawEventInfo;

typedef struct PF_EventExtra {
    PF_EventContext* context;
    int32_t e_type; /* PF_Event_ */
    union {
        PF_DoClickEventInfo do_click;
        PF_DoClickEventInfo drag;
        PF_DrawEventInfo draw;
    } u;
    int32_t evt_out_flags;
    /* the drawing port of the row's window: handed back to get_cgraf_data
     * (selector PF_CGrafData_DC) for its device context */
    void* cgraf_port;
    PF_Rect frame; /* the row's frame, in window coordinates */
    int32_t area;  /* effect window: the part of the row hit or drawn, PF_Area_ */
} PF_EventExtra;

/* PF_EventExtra.area */
enum { PF_Area_NONE = 0, PF_Area_TITLE = 1, PF_Area_CONTROL = 2 };

/* PF_EventExtra.evt_out_flags */
enum { PF_EventOut_HANDLED = 1 };

/* Callbacks for parameters and progress. */
typedef struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, int32_t index, int32_t what_time,
                             int32_t time_step, uint32_t time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    /* index -1 appends */
    PF_Err (*add_param)(PF_ProgPtr effect_ref, int32_t index, PF_ParamDef* def);
    /* non-zero: the user asked to stop */
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, int32_t current, int32_t total);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
    /* ZKT_MAKER_HOST_MARKER when the host is the maker's own; 0 otherwise */
    uint32_t maker_host_marker;
} PF_InteractCallbacks;

typedef struct PF_ANSICallbacks {
    int (*sprintf)(char* out, const char* format, ...);
} PF_ANSICallbacks;

enum { PF_PlatData_MAIN_WND = 0 };

typedef struct PF_UtilCallbacks {
    PF_Err (*new_world)(PF_ProgPtr effect_ref, int32_t width, int32_t height, int32_t flags,
                        PF_LayerDef* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_LayerDef* world);
    /* a null rectangle fills the whole world */
    PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* rect,
                   PF_LayerDef* world);
    /* scales between the rectangles (the whole worlds for null ones) and
     * converts the depth */
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_LayerDef* src, PF_LayerDef* dst, PF_Rect* src_rect,
                   PF_Rect* dst_rect);
    PF_Handle (*host_new_handle)(int32_t size);
    void* (*host_lock_handle)(PF_Handle handle);
    void (*host_unlock_handle)(PF_Handle handle);
    void (*host_dispose_handle)(PF_Handle handle);
    int32_t (*host_get_handle_size)(PF_Handle handle);
    PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, int32_t which, void* data);
    PF_Err (*get_cgraf_data)(PF_ProgPtr effect_ref, void* what, int32_t which, void** data);
    PF_ANSICallbacks ansi;
} PF_UtilCallbacks;

/* Suites offered by name and version. */
typedef struct PF_BasicSuite {
    PF_Err (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    PF_Err (*ReleaseSuite)(const char* name, int32_t version);
} PF_BasicSuite;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathDataSuite "PF Path Data Suite"
#define kPFCameraSuite "AEGP PF Interface Suite"

/* What the host remembers of the parameters to tell later changes. */
typedef struct PF_State {
    int32_t words[4];
} PF_State;

enum { PF_ParamIndex_CHECK_ALL = -3 };

typedef struct PF_ParamUtilsSuite1 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, int32_t index, const PF_ParamDef* def);
    PF_Err (*PF_GetCurrentState)(PF_ProgPtr effect_ref, PF_State* state);
    PF_Err (*PF_HasParamChanged)(PF_ProgPtr effect_ref, const PF_State* state, int32_t index,
                                 PF_Boolean* changed);
} PF_ParamUtilsSuite1;

/* A mask vertex in layer pixels; the tangents are absolute positions. */
typedef struct PF_PathVertex {
    double x, y;
    double tan_in_x, tan_in_y;
    double tan_out_x, tan_out_y;
} PF_PathVertex;

typedef struct PF_PathQuerySuite1 {
    PF_Err (*PF_NumPaths)(PF_ProgPtr effect_ref, int32_t* num_paths);
    PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, uint32_t path_id, int32_t what_time,
                              int32_t time_step, uint32_t time_scale, PF_PathOutlinePtr* path);
    PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, uint32_t path_id, PF_Boolean changed,
                             PF_PathOutlinePtr path);
} PF_PathQuerySuite1;

typedef struct PF_PathDataSuite1 {
    PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_Boolean* open);
    PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path,
                                 int32_t* num_segments);
    PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, int32_t index,
                                PF_PathVertex* vertex);
} PF_PathDataSuite1;

/* The camera of the effect's composition ("AEGP PF Interface Suite",
 * version 1): *camera is null when the composition has none. */
typedef struct PF_CameraSuite1 {
    PF_Err (*PF_GetEffectCamera)(PF_ProgPtr effect_ref, int32_t what_time, void** camera);
} PF_CameraSuite1;

typedef struct PF_SpecVersion {
    int16_t major;
    int16_t minor;
} PF_SpecVersion;

/* PF_InData.in_flags: none are defined yet. */

/* What the host tells the plug-in with every call. */
typedef struct PF_InData {
    PF_InteractCallbacks inter;
    const PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    int32_t quality; /* PF_Quality_ */
    PF_SpecVersion version;
    int32_t serial_num;
    uint32_t appl_id; /* four characters, the first in the top byte */
    int32_t num_params;
    int32_t current_time;
    int32_t time_step;
    int32_t total_time;
    int32_t local_time_step;
    uint32_t time_scale; /* units per second */
    int32_t field;       /* PF_Field_ */
    PF_Fixed shutter_angle;
    PF_Fixed shutter_phase;
    int32_t width; /* the input layer at full resolution */
    int32_t height;
    PF_Rect extent_hint;
    int32_t output_origin_x;
    int32_t output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    int32_t in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    const PF_BasicSuite* pica_basicP;
} PF_InData;

/* What the plug-in answers. */
typedef struct PF_OutData {
    uint32_t my_version;
    char name[32];
    PF_Handle global_data;
    int32_t num_params;
    PF_Handle sequence_data;
    int32_t flat_sdata_size; /* hosts of interface version 11 and below read it */
    PF_Handle frame_data;
    int32_t width;
    int32_t height;
    PF_Point origin;
    int32_t out_flags;
    char return_msg[256];
    int32_t out_flags2;
} PF_OutData;

/* The entry point every plug-in exports as "main". */
typedef PF_Err (*PF_EntryPoint)(int32_t cmd, PF_InData* in_data, PF_OutData* out_data,
                                PF_ParamDef* params[], PF_LayerDef* output, void* extra);

#ifdef __cplusplus
}
#endif
