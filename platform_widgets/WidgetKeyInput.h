/*
 * Declares the key-input service that posts key events to widgets.
 */
#pragma once

#include "platform/KeyInput.h"

namespace platform_widgets {

class WidgetKeyInput : public platform::KeyInput {
public:
    void postKey(QWidget *target, int key, const QString &text = {}) override;
};

} // namespace platform_widgets
