import QtQuick
import Quillmoor

// One page of the first run's stage: a stage-sized place at `page` stage heights down the stack.
// Everything on it reads its page index from StageContext.
Item {
    property int page: 0
    y: page * height
    width: parent ? parent.width : 0
    height: parent && parent.parent ? parent.parent.height : 0
    StageContext.page: page
}
