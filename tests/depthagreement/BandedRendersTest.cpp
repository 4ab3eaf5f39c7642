// The effects that hand their pixel work to the host's workers render the
// same bytes on four workers as on one (ZKT_CPUS), at both depths: on the
// photograph, and on a generated frame tall enough that the bands take
// their lines in short runs. One row per effect and setting.
#include "HostRenders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace hostrenders;

struct BandedCase {
    const char* effect;
    std::vector<std::string> settings;
    // More of the render's arguments: a time effect's frame.
    std::vector<std::string> arguments = {};
};

const BandedCase kBanded[] = {
    // Textures.
    {"ZKT Wooden Planks", {}},
    {"ZKT Wooden Planks", {"Use Bump Map=1", "Overall Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Wood", {}},
    {"ZKT Wood", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Granite", {}},
    {"ZKT Granite", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Fractal Knots", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Veined Marble", {}},
    {"ZKT Veined Marble", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Weave", {}},
    {"ZKT Weave", {"Use Bump Map=1", "Background Transparent=1", "Apply Mode=Multiply"}},
    {"ZKT Reptilian", {}},
    {"ZKT Reptilian", {"Use Bump Map=1", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Mixed Colors", {}},
    {"ZKT Mixed Colors", {"Opacity=50", "Apply Mode=Multiply", "Brightness=20"}},
    {"ZKT Cloth", {}},
    {"ZKT Cloth", {"Opacity=50", "Color Alpha=128", "Apply Mode=Multiply"}},
    {"ZKT Noise Map", {}},
    {"ZKT Noise Map", {"Turbulence Level=10", "Noise Type=Bubbly"}},
    {"ZKT BumpBrick", {}},
    {"ZKT BumpBrick", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Rock", {}},
    {"ZKT Rock", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT BumpMap", {}},
    {"ZKT BumpMap", {"Bump Smoothness=60", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT SteelPlate", {}},
    {"ZKT SteelPlate", {"Resolution=1024", "Stain Amout=50", "Opacity=50", "Apply Mode=Multiply"}},
    {"ZKT Stars", {}},
    {"ZKT Stars",
     {"Multiple Layer=1", "Move Type=Forward *Multiple Layer only*", "Add Galaxies=1",
      "Add Shining Stars=1"}},
    // Standalone effects.
    {"ZKT DeNoise", {}},
    {"ZKT DeNoise", {"Value Range=100", "Mix with Original=50"}},
    {"ZKT DustNScratches", {}},
    {"ZKT DustNScratches", {"Radius=4", "Threshold=2", "Mix with Original=20"}},
    {"ZKT DeGrain", {}},
    {"ZKT DeGrain", {"Filter Strength=60", "Mix with Original=20"}},
    {"ZKT Caustics", {}},
    {"ZKT Caustics", {"Sampling Density=64"}},
    // Without a Z layer the blur is a copy: its banded rows are compared
    // through zkt-host renders with the layer.
    {"ZKT ZBlur", {}},
    {"ZKT ZBlur", {"Max Blur=100", "Blur Type=Smoother"}},
    {"ZKT Glow", {}},
    {"ZKT Glow", {"Glow Channels=Luminance", "Glow Radius=200"}},
    {"ZKT FilmProcess", {}},
    {"ZKT FilmProcess",
     {"Quality=Smoother", "Contrast=30", "Highlight Mist=40", "Highlight Spread=5",
      "Shadow Mist=30", "Shadow Spread=5", "Overall Tint=30", "Warm/Cool Balance=40",
      "Output Gamma=1.2"}},
    // Lights, distortions and stylize effects.
    {"ZKT Twirl", {}},
    {"ZKT Twirl", {"Twirl Style=Two Way", "Outside Soften=50", "Pin=Pin Edges"}},
    {"ZKT Textured Light", {"Color=Colorize"}},
    {"ZKT Puffy Light", {"Color=Colorize"}},
    {"ZKT Radiant Spotlight", {"Color=Colorize"}},
    {"ZKT Ripply Light", {"Color=Colorize"}},
    {"ZKT Ripply Light", {"Color=Colorize", "Waveform=Circle", "Ripple Intensity=300"}},
    {"ZKT Cartoon Light", {"Color=Colorize"}},
    {"ZKT Cartoon Light", {"Color=Colorize", "Light over Edges=1", "Smooth Details=100"}},
    {"ZKT Radiant Edges", {"Color=Colorize"}},
    {"ZKT Radiant Edges", {"Color=Colorize", "Smooth Details=100", "Bloom=100"}},
    {"ZKT Duzizoz Light", {"Color=Colorize"}},
    {"ZKT Duzizoz Light",
     {"Color=Colorize", "Light From=Luma Edges", "Texture=Shimmer and Strings"}},
    {"ZKT Ring Light", {"Color=Colorize"}},
    {"ZKT Ring Light", {"Color=Colorize", "Ring=Inverse", "Texture=Shimmer and Strings"}},
    {"ZKT Wedge Light", {"Color=Colorize"}},
    {"ZKT Wedge Light", {"Color=Colorize", "Pixel Chooser=On", "Texture=Shimmer and Strings"}},
    // The scan-line map, its quadrants in tiles.
    {"ZKT Wedge Light", {"Color=Colorize", "Ray Style=Fat"}},
    {"ZKT Textured Light", {"Color=Colorize", "Ray Style=Fat", "Light Source=30,20"}},
    {"ZKT Puffy Light", {"Color=Colorize", "Ray Style=Fat", "Light Source=10,250"}},
    // Time effects.
    {"ZKT MotionBlur", {}, {"--frames", "2"}},
    {"ZKT MotionBlur",
     {"Blur Threshold=10", "Apply Mode=Screen", "Apply Mix=50"},
     {"--frames", "2"}},
    {"ZKT OpticalFlow", {}, {"--frames", "2"}},
    {"ZKT OpticalFlow", {"Input Frame Rate=30", "Start/Offset Frame=0.5"}, {"--frames", "2"}},
    {"ZKT Trails", {}, {"--frames", "3"}},
    {"ZKT Trails",
     {"Trail Count=10", "Frame Separation=1", "Tumble Feedback=10"},
     {"--frames", "3"}},
    {"ZKT Trails Basic", {"Trail Count=10", "Frame Separation=1", "Blur=20"}, {"--frames", "3"}},
    {"ZKT Temporal Blur", {}, {"--frames", "3"}},
    {"ZKT Temporal Blur", {"Amount (Frames)=15"}, {"--frames", "3"}},
    {"ZKT Sequencer",
     {"Composite Curve=Off", "Steps Used=9", "Frame Blending Step 1=1", "Velocity Step 1=300"},
     {"--frames", "3"}},
    {"ZKT Velocity Remap", {}, {"--frames", "3"}},
    {"ZKT Time Displace", {"Displacement Amount (Frames)=20"}, {"--frames", "3"}},
    {"ZKT Jitter",
     {"Motion Blur On=1", "Motion Blur=Smoothest", "Adaptive Motion Blur=0", "Rotate=0@0,90@1",
      "Effect Insert 1=Bright-Contrast", "Amount Insert 1=20", "Effect Insert 2=Hue-Sat",
      "Amount Insert 2=30", "Effect Insert 3=Blur", "Amount Insert 3=5"},
     {"--frames", "1"}},
    // Everything else.
    {"ZKT Brightness-Contrast", {"Brightness=25", "Contrast=40"}},
    // Light effects: the spot lights' rows, and the edge maps under the ray lights.
    {"ZKT Spotlight", {}},
    {"ZKT Spotlight",
     {"Edge Intensity=100", "Edge Color Mode=Mix", "Edge Color=255,0,0", "Apply Mode=Normal"}},
    {"ZKT Reverse Spot", {"Edge Post Blur=40"}},
    {"ZKT Zorov Evazu", {"Edge Intensity=100", "Edge Color Mode=Prefer"}},
    {"ZKT Zevid Ododevazo", {}},
    {"ZKT Wedge Light", {"Pixel Chooser=On", "Shape=Inside Oval"}},
    {"ZKT Radiant Spotlight", {"Spotlight=Matte"}},
    // Time and particle effects: the particles drawn in bands of rows.
    {"ZKT ParticleSys", {"Birth Rate=200"}, {"--frames", "6"}},
    {"ZKT ParticleSys", {"Life Span=100", "Birth Rate=500"}, {"--frames", "8"}},
    {"ZKT ParticleSys",
     {"Particle Shape=Long Sparkles", "Birth Rate=200", "Shape Character=50"},
     {"--frames", "6"}},
    {"ZKT ParticleSys", {"Particle Shape=Round Noise", "Birth Rate=200"}, {"--frames", "6"}},
    {"ZKT Comet", {}, {"--frames", "3"}},
    {"ZKT Comet", {"Start on Frame=-40", "Gravity=0@-30,50@0", "Blur=1"}, {"--frames", "3"}},
    {"ZKT Time Displace",
     {"Displacement Amount (Frames)=-30", "Frame Blending=0"},
     {"--frames", "5"}},
    // Lit reliefs: a brick map small beside the tall frame (read through its
    // cell sums) under a spot light, and a turned bump map smoothed in bands.
    {"ZKT BumpBrick", {"Resolution=64", "Light Type=Spot"}},
    {"ZKT BumpMap", {"Bump Smoothness=30", "Rotation=30"}},
    // Shape distortions: the page curl and its trails, the sphere's
    // motion-blur snapshots, the cube's faces and outline shadow, the lit
    // cylinder and sphere transition turned.
    {"ZKT PageTurn", {"Offset=40", "Flap Opacity=60", "Light=50", "Shadow=50"}},
    {"ZKT PageTurn", {"Offset=30", "Direction=120", "Trails=5"}, {"--time", "900"}},
    {"ZKT Sphere",
     {"Motion Blur On=1", "Motion Blur=Smooth", "Spin=0@0,30@1", "Tumble=20", "Front Opacity=60"}},
    {"ZKT Cube", {}},
    {"ZKT Cube", {"Shadows On=1", "Shadow Intensity=60", "Shadow Distance=5", "Front Opacity=60"}},
    {"ZKT Cylinder",
     {"Tumble=30", "Spin=20", "Diffuse Light=60", "Specular Light=30", "Front Opacity=70"}},
    {"ZKT SphereTran",
     {"Tumble=30", "Spin=20", "Diffuse Light=60", "Specular Light=30", "Front Opacity=70"}},
    // Wipes: the line pass in short runs, the fractal texture, the white
    // noise and the influence maps, the copies; the looper's copies.
    {"ZKT Radial Wipe", {"Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Rectangular Wipe",
     {"Distortion=Semi-Elliptical", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Textured Wipe", {"Texture=Fractal and White Noise", "Border On=On"}},
    {"ZKT Textured Wipe",
     {"Texture=White Noise", "Noise Seed=10.5", "Output=View Matte", "Post Blur=20"}},
    {"ZKT MultiStripe Wipe", {"Stripe Count=30", "Randomize=Position and Width", "Border On=On"}},
    {"ZKT CrissCross Wipe", {"Combine=Union", "Randomize=Position and Width", "Border On=On"}},
    {"ZKT Linear Wipe", {"Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT MultiStretch Wipe",
     {"Taffy Stretch 3=40", "Pattern=3 Sines w Noise", "Texture=Fractal Noise", "Border On=On"}},
    {"ZKT Radial Wipe", {"Influence=On", "Inf. Threshold=30", "Output=Zoom"}},
    {"ZKT Looper", {"Loop Length=2", "Overlap=1", "Composite Curve=Off"}, {"--frames", "3"}},
    // Standalone effects: the counted caustics at a sparse and a middle
    // density, with a later frame's mutation, Film Process's smoother mists
    // on their own, and the deinterlacer's comb mask and interpolation.
    {"ZKT Caustics", {"Sampling Density=3", "Wave Area Scale=2", "Contrast=1.5"}},
    {"ZKT Caustics", {"Sampling Density=20", "Fractal Detail=100"}, {"--frames", "7"}},
    {"ZKT FilmProcess",
     {"Quality=Smoother", "Highlight Mist=60", "Highlight Spread=2", "Shadow Mist=50",
      "Shadow Spread=8"}},
    {"ZKT Deinterlace", {}},
    {"ZKT Deinterlace", {"Motion Sensitivity=90", "Motion Filter Size=8", "Interpolation Slant=3"}},
    {"ZKT Deinterlace", {"Operation=View Motion Mask", "Motion Sensitivity=80"}},
    // Z Space and the DVEs: the scenes' lines in runs, the motion blur's
    // snapshots summed in bands (the photograph on the other layers).
    {"ZKT ZSpaceI",
     {"Shadows#1=Better", "Spotlight 1 On=1", "Scale X Plane 2=50", "Tumble Plane 2=30",
      "Position XY Plane 2=20,40", "Motion Blur=Smoothest", "Position XY Plane 1=20,30@0,30,30@1"},
     {"--layer", "Plane 2=" + kPhotograph, "--layer", "Background=" + kPhotograph}},
    {"ZKT ZSpaceII",
     {"Shadows#1=Better", "Scale X Plane 1=60", "Tumble Plane 1=20", "Scale X Plane 2=40",
      "Position XY Plane 2=20,30", "Position Z Plane 2=-0.3", "Spin Plane 2=15"},
     {"--layer", "Plane 2=" + kPhotograph, "--layer", "Background=" + kPhotograph}},
    {"ZKT ZSpaceIII",
     {"Shadows#1=Better", "Light On#5=1", "Light Type=Spotlight", "Light Casts Shadows=1",
      "Scale Plane 2=50", "Tumble Plane 2=30", "Scale Sphere 1=40", "Position XY Sphere 1=20,30",
      "Position Z Sphere 1=-0.3"},
     {"--layer", "Plane 2=" + kPhotograph, "--layer", "Sphere 1=" + kPhotograph}},
    // The blended edges, the drop shadow and the layer over it.
    {"ZKT DVE",
     {"Tumble=20", "Crop Top-Left=40,20", "Blend Left=20", "Lock Blend=1", "Drop Shadow On=1",
      "Light 1 On=1"}},
    {"ZKT DVE Basic", {"Tumble=20", "Spin=15", "Crop Top-Left=40,20", "Blend=20"}},
    // Stylize effects: the edge maps, their lights and the shadows.
    {"ZKT RGB Edges", {"Pre Blur=10", "Post Blur Quality=Gaussian Highest"}},
    {"ZKT RGB Edges", {"Make Alpha From Edges=1", "Enhance=Both"}},
    {"ZKT Emboss", {"Pre Blur=20", "Apply Mode=Multiply"}},
    {"ZKT Misalignment", {"Red Intensity=30", "Apply Mode=Boost Expo 1"}},
    {"ZKT MultiShadow", {"Shadows From Channel=Luma Edges", "Shadow Noise=1"}},
    {"ZKT Rough Glow", {"Blur Amount=50", "Softness=10", "Scale Opacity From Luma=1"}},
    {"ZKT Zorevudoz", {"Width=Pixel Chooser", "Post Blur Quality=Pyramid Smoother"}},
    {"ZKT RodezuzIrezuzoded",
     {"Amount/Brightness=100", "Mix with Original=30", "Region Radius=100"}},
    {"ZKT Match Grain", {"Grain=RGB", "Mix with Original=20"}},
    // The grain's stream is drawn in order, the pixels that use it in bands.
    {"ZKT Film Grain",
     {"Monochromatic=0", "Green Amount=20", "Blue Amount=20", "Red Grain Size=4",
      "Green Grain Size=4", "Blue Grain Size=4", "Tint Amount=50"}},
    {"ZKT Film Damage", {"Flicker On=1", "Flicker Amount=200", "Shake On=1", "Shake X=500"}},
    // Light Zoom and Light Matte: the attenuation map's quadrants in tiles,
    // a wavefront at a time, and its read-outs and gradient colours in bands.
    {"ZKT Light  Zoom", {}},
    {"ZKT Light  Zoom", {"Color=Light Matte", "HV Bias=30", "Light Source=30,20"}},
    {"ZKT Light  Zoom", {"Color=Image", "Apply Mode=Behind", "Light Source=10,250"}},
    {"ZKT Light  Zoom", {"Color=Colorize", "Apply Mode=Behind", "Noise=Light"}},
    {"ZKT Light Matte", {}},
    {"ZKT Light Matte",
     {"Light Source=10,50", "Attenuation Bias=Two Way", "Noise Affects=Source Light", "Choke=20"}},
    // Distortions, second round: the blended edges' rounded and square rings
    // and a lone ramp drawn in bands (over the shadow layer filled in bands),
    // the old sphere's light levels zeroed in bands under its drop shadow, the
    // sphere's shadow at its defaults, the shell's own fill of the output.
    {"ZKT DVE",
     {"Blend Left=30", "Blend Top=10", "Blend Right=5", "Blend Bottom=45", "Drop Shadow On=1"}},
    {"ZKT DVE", {"Blend Corner Shape=Square", "Blend Top=20", "Blend Bottom=10", "Spin=10"}},
    {"ZKT DVE", {"Blend Top=30", "Tumble=10"}},
    {"ZKT SphereTran", {"Drop Shadow On=1", "Tumble=30", "Diffuse Light=60"}},
    {"ZKT Sphere", {}},
    {"ZKT ZSpaceII", {}},
    // Stylize, second round: the cartoon edges' clip into the shadow map, and
    // the apply modes' blends over the source.
    {"ZKT MultiShadow", {"Shadows From Channel=Luma Cartoon Edges", "Edge Post Blur=4"}},
    {"ZKT Emboss", {"Apply Mode=Boost Expo 1", "Apply Mix=60"}},
    {"ZKT RGB Edges", {"Apply Mode=Multiply", "Apply Mix=60"}},
    {"ZKT RodezuzIrezuzoded", {"Effect Method=Mosaic", "Apply Mode=Screen", "Apply Mix=60"}},
    // Flow: Motion Blur's foreground masks beside its working frames, and
    // Temporal Blur's biased sums.
    {"ZKT MotionBlur",
     {"FG Motion Blur Amt=3", "Apply Mode=Screen"},
     {"--frames", "2", "--layer", "FG Mask Layer=" + kPhotograph}},
    {"ZKT Temporal Blur",
     {"Amount (Frames)=5", "Bias Type=Channel", "Bias Amount=60"},
     {"--frames", "3"}},
    // Stylize (styl), third round: the chooser maps' mixes back toward the
    // source, the light rays' edge colour under the light and their cleared
    // channel map.
    {"ZKT RGB Edges", {"Pixel Chooser=On", "Shape=Inside Oval", "Mix with Original=30"}},
    {"ZKT RodezuzIrezuzoded",
     {"Effect Method=Tint", "Region Radius=40", "Softness=20", "Mix with Original=40"}},
    {"ZKT Cartoon Light", {"Light over Edges=1", "Edge Color=40,200,90"}},
    {"ZKT Duzizoz Light", {}},
    // Textures, second round: worn, coarse and varied bricks whose heights
    // and colour rows are made in bands, and the texture's alpha merged in
    // bands from the texture itself.
    {"ZKT BumpBrick",
     {"Brick Wear=40", "Brick Coarseness=30", "Brick Color Hue Var.=50", "Opacity=60"}},
    {"ZKT Granite", {"Source Alpha=0", "Opacity=60"}},
    // Grain: the streams drawn a row at a time from each row's own place in
    // them, a monochrome grain plane measured in bands and written to three
    // channels, the film grain's spread and pyramid blurs and its unblurred
    // copy under the film damage (with its alpha given back in bands), and
    // the shadows' source placed in bands.
    {"ZKT Match Grain", {"View=Generated Grain", "Match Contrast=0", "Random Seed=7"}},
    {"ZKT Film Grain", {"Blur Quality=Gaussian Low", "Red Grain Size=3"}},
    {"ZKT Film Grain", {"Blur Quality=Pyramid Smoother", "Red Amount=60", "Red Grain Size=6"}},
    {"ZKT Film Damage",
     {"Red Amount=30", "Dirt Density=60", "Hair Density=40", "Scratch Density=20"}},
    {"ZKT MultiShadow", {"Source Opacity=60"}},
    // Dense dirt, hairs and scratches, each band drawing every particle into
    // its own rows; Film Process's mists from copies made in bands.
    {"ZKT Film Damage",
     {"Dirt Density=300", "Max Dirt Radius=15", "Dirt Gradient=10", "Hair Density=200",
      "Hair Thickness=0.6", "Scratch Density=40", "Scratch Width=3", "Scratch Speed=8"}},
    {"ZKT FilmProcess", {"Highlight Mist=60", "Shadow Mist=50", "Mix with Original=30"}},
    // Blends: the host's copies and depth conversions of the layers, the mix
    // layer's clear fill, the weighted mixes, the behind layer's alpha and
    // the mix back's chooser map (a second layer of the frame's size, or of
    // another size, which the host scales in one copy).
    {"ZKT Composite",
     {"Apply Geometrics to Mix Layer=1", "Spin=30", "Blend=20", "Apply Mix=50", "Mix From=Screen",
      "Brightness=20", "Enable Levels/Gamma=1", "Mix Behind=50", "Mix Back=PixelChooser",
      "Mix Back Max=50"}},
    {"ZKT Composite",
     {"Mix Behind=50", "Mix From=Screen", "Apply Mix=50"},
     {"--layer", "Mix Layer=" + kPhotograph}},
    {"ZKT RGB Blend",
     {"Apply Geometrics to Mix Layer=1", "Spin=30", "Blend=20", "Apply Mode=Soft Light",
      "Apply Mix=50", "Mix From=Screen", "Red Brightness=20", "Mix Back=PixelChooser",
      "Mix Back Max=50"},
     {"--layer", "Mix Layer=" + kPhotograph}},
    {"ZKT Super Blend", {}},
    {"ZKT Super Blend", {"Separation Layer 1=10"}, {"--layer", "Source=" + kPhotograph}},
    {"ZKT Boost Blend", {}, {"--layer", "Blend Layer=" + kPhotograph}},
    // Geometry, third round: the lit cylinder's levels started in bands, on
    // the turned and the upright path; the Z layer checked out and converted
    // to the 8-bit engine's depth in bands under the blur's tables.
    {"ZKT Cylinder", {}},
    {"ZKT Cylinder", {"Tumble=0", "Diffuse Light=60", "Specular Light=30"}},
    {"ZKT ZBlur", {"Max Blur=30", "Blur Type=Smoother"}, {"--layer", "Z Layer=" + kPhotograph}},
    {"ZKT ZBlur", {"Max Blur=10"}, {"--layer", "Z Layer=" + kPhotograph}},
    // Time effects, second round: Time Displace's pre-blurred map (the blur
    // copying in bands) over frames copied in bands, the remaps' two-frame
    // blend and the sequencer's cleared output, the short jitter's motion
    // blur.
    {"ZKT Time Displace",
     {"Displacement Amount (Frames)=-6", "Pre Blur=3", "Blur Threshold=20", "Frame Blending=0"},
     {"--frames", "3"}},
    {"ZKT Velocity Remap", {"Frame Blending Mode=Fast", "Velocity=50"}, {"--frames", "3"}},
    {"ZKT Sequencer", {}, {"--frames", "3"}},
    {"ZKT Jitter Short",
     {"Motion Blur On=1", "Motion Blur Smoothness=Smoothest", "Adaptive Motion Blur=0",
      "Rotate=0@0,90@1"},
     {"--frames", "1"}},
    // Geometry, third round: the sphere transition on non-square pixels (its
    // square-pixel images cleared in bands), the twirl's edges pinned in bands
    // on fields (their lines halved first).
    {"ZKT SphereTran", {"Tumble=30", "Spin=20"}, {"--aspect", "3/2"}},
    {"ZKT Twirl", {"Pin=Pin Edges", "Outside Soften=50"}, {"--fields", "upper"}},
    // Stylize, third round: the glow mixed back toward the source in bands.
    {"ZKT Glow", {"Mix with Original=40"}},
    // Grain, third round: two frames each, so that the second renders into
    // blocks the first gave back: Match Grain's sums beside its bands (one
    // plane for the three channels, mixed), Film Grain's maps zeroed in
    // bands with the tint's image, FilmProcess's kept float frames (the
    // smoother preprocess alone and with its mists) and its copies, and the
    // working worlds of a 16-bit frame for 8-bit effects.
    {"ZKT Match Grain", {"Mix with Original=50", "Random Seed=3"}, {"--frames", "2"}},
    {"ZKT Film Grain", {"Red Grain Size=2", "Tint Amount=60"}, {"--frames", "2"}},
    {"ZKT FilmProcess", {"Quality=Smoother", "Operation=Preprocess Only"}, {"--frames", "2"}},
    {"ZKT FilmProcess",
     {"Quality=Smoother", "Highlight Mist=40", "Highlight Spread=2", "Shadow Mist=30"},
     {"--frames", "2"}},
    {"ZKT FilmProcess", {"Highlight Mist=40", "Shadow Mist=30"}, {"--frames", "2"}},
    {"ZKT Light Matte", {"Intensity=150"}, {"--frames", "2"}},
    // Stylize, fourth round: Rough Glow's plain composite and the clear of
    // its scaled glow in bands; MultiShadow's plain channel map and source
    // opacity in bands, and a shadow laid in front as its copy is made.
    {"ZKT Rough Glow", {"Apply Mode=Behind", "Glow Scale=150"}},
    {"ZKT MultiShadow",
     {"Shadows From Channel=Red", "Shadow 1 Apply Mode=In Front", "Source Apply Mode=Behind",
      "Source Opacity=60"}},
    // Particles, fourth round: the ends of the birth steps in bands after the
    // emission's draws, the closed-form flight (onto the slide floor) with
    // the colour keys or the colour keys alone after a stepped flight, on
    // every route the colour uses take (points of the layer, and the
    // gradient's keys with the midpoint's).
    {"ZKT ParticleSys",
     {"Birth Rate=200", "Floor Properties=Slide", "Floor Height=0", "Gravity=100",
      "Start Color Use=Source Point", "Midpoint Color Use=Source within System",
      "End Color Use=Source Update", "Use Midpoint=1", "Sparkle Fade=1"},
     {"--frames", "6"}},
    {"ZKT ParticleSys",
     {"Birth Rate=200", "Optimize Algorithm=0", "Start Color Use=Source as Gradient: Left to Right",
      "Use Midpoint=1"},
     {"--frames", "6"}},
    // Flow, fourth round: the levels' rows in runs on one band per thread,
    // at the finest quality through the fine levels too; the warp formed a
    // row at a time inside the bi-directional mix, or whole for the nearest
    // mix.
    {"ZKT OpticalFlow",
     {"Input Frame Rate=30", "Start/Offset Frame=0.5", "Optical Flow Quality=Best"},
     {"--frames", "2"}},
    {"ZKT OpticalFlow",
     {"Input Frame Rate=30", "Start/Offset Frame=0.5", "Blending=Nearest Mix",
      "Use Reverse Estimation=1"},
     {"--frames", "2"}},
    // Edges, fifth round: RGB Edges' post blurs of its three maps together,
    // each channel by its own radius and one not blurred, over a chooser's
    // bounds; MultiShadow's shadow maps made to be overwritten, all three
    // shadows Gaussian blurred.
    {"ZKT RGB Edges",
     {"Post Blur Quality=Gaussian Low", "Lock Post Blur=0", "Green Post Blur=40",
      "Blue Post Blur=0", "Lock Intensity=0", "Green Intensity=12"}},
    {"ZKT RGB Edges", {"Post Blur Quality=Gaussian High", "Pixel Chooser=On", "Shape=Inside Oval"}},
    {"ZKT MultiShadow", {"Blur Quality=Gaussian Medium", "Shadows From Channel=Luma"}},
};

// A frame the lines of which the bands take in short runs (more than 272).
std::string TallFrame(const ScratchFolder& scratch) {
    const std::string path = scratch / "tall.png";
    const Run run = Capture(Quoted(ZKT_TEST_PICTURES) + " frame " + Quoted(path) + " 40 300 2>&1");
    EXPECT_EQ(0, run.status) << run.output;
    return path;
}

class BandedRenders : public ::testing::TestWithParam<BandedCase> {};

TEST_P(BandedRenders, FourWorkersRenderTheOneWorkerBytes) {
    const BandedCase& c = GetParam();
    ScratchFolder scratch;
    for (const std::string& input : {kPhotograph, TallFrame(scratch)})
        for (int bpc : {8, 16}) {
            SCOPED_TRACE(input + ", " + std::to_string(bpc) + " bits");
            std::string log1, log4;
            const auto one =
                Render(scratch, c.effect, c.settings, bpc, log1, input, "ZKT_CPUS=1 ", c.arguments);
            ASSERT_TRUE(one) << log1;
            const auto four =
                Render(scratch, c.effect, c.settings, bpc, log4, input, "ZKT_CPUS=4 ", c.arguments);
            ASSERT_TRUE(four) << log4;
            ASSERT_EQ(one->width, four->width);
            ASSERT_EQ(one->height, four->height);
            size_t i = 0;
            while (i < one->samples.size() && one->samples[i] == four->samples[i])
                ++i;
            EXPECT_EQ(i, one->samples.size())
                << "first differs at " << i / 4 % size_t(one->width) << ","
                << i / 4 / size_t(one->width) << ": " << one->samples[i] << " on one worker, "
                << four->samples[i] << " on four";
        }
}

std::string CaseName(const ::testing::TestParamInfo<BandedCase>& info) {
    std::string text = info.param.effect;
    for (const std::string& setting : info.param.settings)
        text += "_" + setting;
    std::string name;
    for (char ch : text)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Effects, BandedRenders, ::testing::ValuesIn(kBanded), CaseName);

} // namespace
