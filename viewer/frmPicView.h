// The picture viewer: the .bmp files of the current directory, listed when
// the window opens, and a preview of the one selected. Pictures load on a
// worker thread, so the window answers the keys while a large one loads;
// only the newest selection's picture is shown.
#pragma once

#include <string>

#include "backdrop/tile_backdrop.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/latest_job.h"

namespace glint {

class frmPicView : public Form {
public:
    // `tile` holds the backdrop tile; its owner outlives this window.
    explicit frmPicView(const ImageBox& tile);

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
    std::wstring directory_;  // where the list was taken
    std::wstring loading_;    // the name of the file being loaded, if any
    std::unique_ptr<LatestJob> loader_;
};

}  // namespace glint
