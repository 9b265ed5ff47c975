// The scene window with a scene open and shown, and the view's side of it, for the benchmarks
// of the live view: its reload and the plan's edits.
#pragma once

#include <GL/gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <string>

#include "platform/GLBinding.h"
#include "platform/Paths.h"
#include "windows/LiveReload.h"

// The scene window with a scene open and shown, its first frames drawn.
struct OpenWindow {
    TFixedSceneSettings settings;
    TfrmScena form{nullptr, settings};
    TSceneOnScreen onScreen{form};  // what the view knows of the scene, as the view keeps it
    std::string scene;

    explicit OpenWindow(std::string path) : scene(std::move(path)) {
        form.PrepareScene(scene);
        form.show();
        QElapsedTimer waited;
        waited.start();
        while (!form.isExposed() && waited.elapsed() < 10000) QApplication::processEvents();
        for (int i = 0; i < 60; ++i) form.FormPaint();  // the walker lands, caches warm up
    }
};

// The demo scene beside the built program; its textures are found through "%e%".
inline std::string DemoScene() {
    SetExecutableFolder(std::string(TARVIK_BINARY_DIR) + "/");
    return std::string(TARVIK_BINARY_DIR) + "/scene.tvk";
}

// The view's side of the window: what TLiveReload calls.
inline TReloadTarget TargetOf(OpenWindow& open) {
    TfrmScena& form = open.form;
    return {[&form](const std::string& file) { return form.ReloadScene(file); },
            [&form](const std::string& text) { form.ShowLoadProblem(text); },
            [&form] {
                form.FormPaint();
                const TCurrentContext current(form.GLContext(), form);
                glFinish();  // the frame on screen, not only queued
            },
            [&open] { return open.onScreen.Facts(); },
            [&form](const std::string& file, std::shared_ptr<const TSceneRead> read) {
                return form.ReloadScene(file, std::move(read));
            }};
}
