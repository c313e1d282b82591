import QtQuick
import Lumetto

// A row of chips, one per option; a tap hands the option's text to `say`.
Row {
    id: chips
    property var options: []
    signal say(string text)

    spacing: 6
    topPadding: 2
    bottomPadding: 2

    Repeater {
        model: chips.options
        onItemAdded: (index, chip) => chip.tap.connect(() => chips.say(chip.text))
        Chip {
            required property string modelData
            objectName: "chip"
            text: modelData
        }
    }
}
