// The picture viewer: the .bmp files of the folder the captures go to (and,
// when the owner asks, the .png files too, sorted among them), as they were
// when the window opened, the list filling while the window answers, and a
// preview of the one selected. Pictures load on a worker thread, so the
// window answers the keys while a large one loads; only the newest
// selection's picture is shown.
#pragma once

#include <string>

#include "backdrop/tile_backdrop.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/latest_job.h"

namespace glint {

class frmPicView : public Form {
public:
    // `tile` holds the backdrop tile; its owner outlives this window. With
    // `listPng`, the .png files are listed beside the .bmp files. `folder`
    // is the folder listed; a relative one is taken from the current folder
    // as it is now, and kept, full, for the loads.
    frmPicView(const ImageBox& tile, bool listPng, const std::wstring& folder);

    FileListBox& File1;
    ImageBox& Image1;

protected:
    void Form_Load() override;
    void Form_Paint() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void File1_Click();
    void ShowLoading();

    const ImageBox& tile_;
    BackdropCache backdrop_;
    std::wstring directory_;  // where the list was taken, a full path
    std::wstring loading_;    // the name of the file being loaded, if any
    std::unique_ptr<LatestJob> loader_;
};

}  // namespace glint
