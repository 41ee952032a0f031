import QtQuick
import Quillmoor

// The first run's fourth page: the optional account. It shows the account in one of four forms
// (accounts unavailable in this build; the address with "Send Code" beside a preview of the code
// boxes; "Check your email" beside the live code boxes and "Sign In"; signed in) with the account's
// own error text, and keeps only what the user typed. Return in the address field sends the code
// (an empty field too: the account says what is wrong), Return in the code boxes presses "Sign In"
// once the code is complete; Return elsewhere on the page is the onboarding's forward button's
// ("Continue without account"). Signing in does not move the onboarding on.
Item {
    id: page
    objectName: "onboardingAccountPage"
    // The account this page shows: the program's, unless a gallery picture hands one in.
    property alias account: model.account
    readonly property alias model: model
    // What the user typed: the address and the code.
    property string email: ""
    property string code: ""
    readonly property int form: model.form
    readonly property real cardsWidth: Math.min(width - 96, 1000)
    readonly property color tertiary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                              : Theme.textTertiary
    readonly property color secondary: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                               : Theme.textSecond

    AccountPageModel { id: model }
    StageLook { id: look }

    function sendCode() { model.sendCode(page.email) }
    function signIn() { model.verify(page.code) }
    function useDifferentEmail() {
        if (model.busy)
            return
        page.code = ""
        model.useDifferentEmail()
    }

    Column {
        anchors.centerIn: parent
        width: page.width - 2 * 48
        spacing: 0

        OnboardingPill {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "lock"
            title: qsTr("Account")
            pageY: 0.2
            StageContext.anchor: "pill3"
            StageScrub { kind: StageLook.Up; y: 0.2; delay: 0; x: 0.5 }
        }
        Item { width: 1; height: 20 }
        OnboardingHeading {
            width: parent.width
            size: Math.min(0.072 * page.height, 52)
            maxWidth: 760
            runs: [{ text: qsTr("Keep your"), accent: false }, { text: qsTr("settings"), accent: true },
                   { text: qsTr("in sync."), accent: false }]
        }
        Item { width: 1; height: 18 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Sign in to sync your Quillmoor settings across your computers.")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontHeadline
            color: page.secondary
            StageScrub { kind: StageLook.Up; y: 0.36; delay: 0.1; x: 0.5 }
        }
        Item { width: 1; height: 6 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Your files stay on your computer. Only your Quillmoor settings are synced.")
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontBody
            color: page.tertiary
            StageScrub { kind: StageLook.Up; y: 0.4; delay: 0.12; x: 0.5 }
        }
        Item { width: 1; height: 34 }

        Item {
            id: cards
            objectName: "accountCards"
            anchors.horizontalCenter: parent.horizontalCenter
            width: page.form === AccountPageModel.EmailAndCode || page.form === AccountPageModel.CodeSent
                   ? page.cardsWidth : Math.min(page.cardsWidth, 520)
            height: childrenRect.height
            StageContext.anchor: "accountCards"

            // One card: accounts are not available in this build.
            Card {
                objectName: "accountUnavailableCard"
                visible: page.form === AccountPageModel.Unavailable
                width: cards.width
                content: Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 9
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "person.crop.circle.badge.questionmark"
                        size: 15
                        color: page.tertiary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Accounts are not available in this build.")
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontCallout
                        color: page.secondary
                    }
                }
            }

            // One card: signed in.
            Card {
                objectName: "accountSignedInCard"
                visible: page.form === AccountPageModel.SignedIn
                width: cards.width
                content: Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 18
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        height: 64
                        radius: 32
                        color: Theme.withAlpha(Theme.successTint, 0.14)
                        Symbol {
                            anchors.centerIn: parent
                            name: "checkmark"
                            size: 24
                            weight: Font.Bold
                            color: Theme.successTint
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTr("You're signed in.") + " " + model.email
                        Text {
                            text: qsTr("You're signed in.")
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontTitle1
                            font.weight: Theme.weightSemibold
                            color: Theme.textPrimary
                        }
                        Text {
                            text: qsTr("Your settings will now sync across your computers.")
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCallout
                            color: page.secondary
                        }
                        Text {
                            objectName: "accountSignedInAddress"
                            text: model.email
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            font.weight: Theme.weightMedium
                            color: page.tertiary
                        }
                    }
                }
            }

            // Two cards: the address, and the code.
            Row {
                visible: page.form === AccountPageModel.EmailAndCode || page.form === AccountPageModel.CodeSent
                width: cards.width
                spacing: 22

                Card {
                    id: emailCard
                    objectName: "accountEmailCard"
                    title: qsTr("Email")
                    width: (cards.width - 22) / 2
                    minHeight: codeCard.bodyHeight
                    scrubKind: StageLook.Sides
                    scrubX: 0.2

                    // The address and "Send Code"; "Check your email" and "Use a Different Email".
                    content: [Column {
                        visible: page.form !== AccountPageModel.CodeSent
                        width: parent.width
                        spacing: 14
                        Item {
                            width: parent.width
                            height: 46
                            ControlSurface {
                                anchors.fill: parent
                                radius: 9
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: -2
                                radius: 11
                                color: "transparent"
                                border.width: 3
                                border.color: Theme.focusHalo
                                opacity: emailInput.activeFocus ? 1 : 0
                            }
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                spacing: 7
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "envelope"
                                    size: 13
                                    weight: Font.Medium
                                    color: page.tertiary
                                }
                                TextInput {
                                    id: emailInput
                                    objectName: "accountEmailField"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 13 - 7
                                    text: page.email
                                    onTextEdited: page.email = text
                                    font.pixelSize: Theme.fontSubheadline
                                    color: Theme.textPrimary
                                    selectionColor: Theme.withAlpha(Theme.accent, 0.45)
                                    selectedTextColor: Theme.textPrimary
                                    clip: true
                                    selectByMouse: true
                                    activeFocusOnTab: true
                                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                    // Return here sends the code, not the window's head request.
                                    property bool keepsReturn: true
                                    Accessible.role: Accessible.EditableText
                                    Accessible.name: qsTr("Email")
                                    Keys.onReturnPressed: model.pressReturn(AccountPageModel.EmailField, page.email, page.code)
                                    Keys.onEnterPressed: model.pressReturn(AccountPageModel.EmailField, page.email, page.code)
                                    Text {
                                        anchors.fill: parent
                                        verticalAlignment: Text.AlignVCenter
                                        text: qsTr("name@example.com")
                                        textFormat: Text.PlainText
                                        font: emailInput.font
                                        color: page.tertiary
                                        visible: emailInput.text.length === 0
                                    }
                                }
                            }
                        }
                        OnboardingPrimaryButton {
                            objectName: "accountSendCode"
                            width: Math.min(200, parent.width)
                            title: qsTr("Send Code")
                            isLoading: model.busy
                            isDisabled: !model.canSend(page.email)
                            onTriggered: page.sendCode()
                        }
                        ErrorLine {}
                    },
                    Column {
                        visible: page.form === AccountPageModel.CodeSent
                        width: parent.width
                        spacing: 12
                        Row {
                            spacing: 8
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "paperplane.fill"
                                size: 14
                                color: Theme.accentInk
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Check your email")
                                textFormat: Text.PlainText
                                font.pixelSize: Theme.fontHeadline
                                font.weight: Theme.weightSemibold
                                color: Theme.textPrimary
                            }
                        }
                        Text {
                            objectName: "accountCodeSentTo"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: qsTr("Enter the code sent to %1.").arg(model.email)
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCallout
                            color: page.secondary
                        }
                        OnboardingSecondaryButton {
                            objectName: "accountDifferentEmail"
                            title: qsTr("Use a Different Email")
                            // Not while a request is on its way: the account gives up on the code.
                            enabled: !model.busy
                            opacity: enabled ? 1 : 0.45
                            onTriggered: page.useDifferentEmail()
                        }
                    }]
                }

                Card {
                    id: codeCard
                    objectName: "accountCodeCard"
                    title: qsTr("Code")
                    width: (cards.width - 22) / 2
                    minHeight: emailCard.bodyHeight
                    scrubKind: StageLook.Right
                    scrubDelay: 0.09

                    // The code boxes and "Sign In"; a preview of the boxes until a code is sent.
                    content: [Loader {
                        active: page.form === AccountPageModel.CodeSent
                        visible: active
                        width: parent.width
                        sourceComponent: Column {
                            spacing: 16
                            OtpCodeField {
                                objectName: "accountCodeField"
                                length: model.codeLength
                                code: page.code
                                onEdited: (text) => page.code = text
                                onReturnPressed: model.pressReturn(AccountPageModel.CodeField, page.email, page.code)
                            }
                            OnboardingPrimaryButton {
                                objectName: "accountSignIn"
                                width: Math.min(300, parent.width)
                                title: qsTr("Sign In")
                                isLoading: model.busy
                                isDisabled: !model.canSignIn(page.code)
                                onTriggered: page.signIn()
                            }
                            ErrorLine {}
                        }
                    },
                    Column {
                        visible: page.form !== AccountPageModel.CodeSent
                        spacing: 14
                        Accessible.ignored: true
                        Row {
                            spacing: 10
                            Repeater {
                                model: 8
                                SurfaceShape {
                                    width: 42
                                    height: 54
                                    radius: 9
                                    color: Qt.rgba(1, 1, 1, 0.04)
                                    borderWidth: 1
                                    borderColor: Qt.rgba(1, 1, 1, 0.14)
                                }
                            }
                        }
                        Text {
                            text: qsTr("It arrives by email — no password.")
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            color: page.tertiary
                        }
                    }]
                }
            }
        }
    }

    // A card on glass with its entrance: an optional title in the accent's light, then `content`,
    // at least 190 high (or `minHeight`, so two cards side by side stand as tall as each other).
    component Card: Item {
        id: card
        property string title
        property alias content: inner.data
        property int scrubKind: StageLook.Rise
        property real scrubX: 0.5
        property real scrubDelay: 0
        property real minHeight: 0
        readonly property real bodyHeight: Math.max(190, column.implicitHeight + 2 * 28)
        implicitHeight: Math.max(bodyHeight, minHeight)
        height: implicitHeight

        // Entered from a little higher than the cards stand (0.55 of the stage, not 0.62): from
        // there the entrance is complete when the stage rests on the page, so the cards take clicks.
        StageScrub { kind: card.scrubKind; y: 0.55; delay: card.scrubDelay; x: card.scrubX }
        OnboardingGlass {
            anchors.fill: parent
            radius: 24
            pageY: 0.62
            Item {
                implicitWidth: card.width
                implicitHeight: card.height
                Column {
                    id: column
                    x: 30
                    y: 28
                    width: parent.width - 60
                    spacing: 14
                    Text {
                        visible: card.title.length > 0
                        text: card.title.toUpperCase()
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontFootnote
                        font.weight: Theme.weightSemibold
                        font.letterSpacing: 1.4
                        color: look.ramp.length > 4 ? look.ramp[4] : Theme.accent
                    }
                    Column {
                        id: inner
                        width: parent.width
                    }
                }
            }
        }
    }

    // The account's error text, when it has one; no room kept otherwise.
    component ErrorLine: Row {
        objectName: "accountError"
        visible: model.errorMessage.length > 0
        width: parent ? parent.width : 0
        spacing: 6
        Symbol {
            name: "exclamationmark.circle"
            size: 12
            color: Theme.destructiveTint
        }
        Text {
            width: parent.width - 12 - 6
            text: model.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            color: Theme.destructiveTint
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
