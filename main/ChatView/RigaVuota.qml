import QtQuick

// The space between two senders on the same day.
Item {
    property var entry
    property var thread
    implicitHeight: 10
}
