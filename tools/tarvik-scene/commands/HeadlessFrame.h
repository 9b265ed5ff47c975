// One frame of a scene drawn with no display: the one way render and thumbnail draw.
//
// A context of the picture's size (HeadlessGL.h), the scene opened in it as the scene window
// opens a scene (SceneOpening.h: fixed state, projection, textures, display lists), the frame
// drawn from the walker's eye and read back. The position overlay is not drawn: it is not part
// of the scene. Reports its failures on standard error, as every command does (Commands.h).
#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "commands/Options.h"
#include "scene/SceneReader.h"
#include "textures/TextureDecode.h"

struct HeadlessFrameRequest {
    std::string scenePath;
    int width = 0, height = 0;  // pixels
    ViewPoint viewPoint;        // where the walker stands instead of his start, if anywhere
    // For a scene nobody vouched for: which materials are kept (SceneReader.h) and where their
    // textures' bytes come from (TextureDecode.h). Unset: the program's own rules.
    TextureFileFilter keepMaterial;
    TextureFileReader readTexture;
    // A preview's own changes to the opened scene, before the frame is drawn.
    std::function<void(TScene&)> beforeFrame;
};

struct HeadlessFrame {
    QImage image;       // RGB, top row first
    bool blank = true;  // nothing of the scene was drawn (HeadlessGL::Blank)
};

// The frame; nothing, after its message, when there is no context or the scene fails to load.
std::optional<HeadlessFrame> DrawHeadlessFrame(const HeadlessFrameRequest& request);

// The picture as a PNG file's bytes; empty when it cannot be encoded.
std::string PngBytes(const QImage& image);
