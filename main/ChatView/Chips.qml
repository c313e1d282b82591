import QtQuick
import Lumetto

// A row of chips, one per option; a tap hands the option's text to `say`. Where the row is given less
// width than its chips take, it scrolls sideways.
FilaChip {
    id: chips
    property var options: []
    signal say(string text)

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
