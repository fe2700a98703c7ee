// The one instance of a secondary window: created on demand, brought forward
// while it is open, and let go once its window is destroyed, so no pointer to
// a closed window survives.
#pragma once

#include <memory>
#include <utility>

#include "platform/application.h"
#include "platform/form.h"

namespace glint {

template <typename FormType>
class WindowSlot {
public:
    WindowSlot() = default;
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    // Shows the open window and brings it to the front; otherwise creates a
    // new one from `arguments` (what the window is handed by its owner),
    // whose Form_Load runs, and shows it. Null when it could not be created
    // (the user has been told why).
    template <typename... Arguments>
    FormType* Open(Arguments&&... arguments) {
        if (FormType* open = Get()) {
            open->Show();
            return open;
        }
        form_ = std::make_unique<FormType>(std::forward<Arguments>(arguments)...);
        FormType* form = form_.get();
        form->onDestroyed = [this] { Application::Get().DeleteLater(std::move(form_)); };
        if (!form->Create()) {
            // A window that came and went has been handed on already.
            if (form_.get() == form) form_.reset();
            return nullptr;
        }
        form->Show();
        return form;
    }

    // The open window, or null.
    FormType* Get() const { return form_ && form_->IsOpen() ? form_.get() : nullptr; }

private:
    std::unique_ptr<FormType> form_;
};

}  // namespace glint
