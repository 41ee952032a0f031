import QtQuick
import Quillmoor

// The Account pane: signing in with a code e-mailed to the user, the state of the settings sync with
// "Sync Now" and "Sign Out", the groups of settings that travel with the account and what stays on
// this computer. It decides only what to show: the steps and buttons are the shared SignInForm's, the
// parts and the sync row the AccountPaneModel's, and every action is one call on the account or the
// sync. Without an account backend in this build it shows one note and nothing else.
Column {
    id: pane
    objectName: "accountPane"
    spacing: Theme.spaceXXL

    SignInForm { id: form }
    AccountPaneModel { id: paneModel }

    readonly property color secondInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textSecond, 0.45)
                                                               : Theme.textSecond
    readonly property color tertiaryInk: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5)
                                                                 : Theme.textTertiary

    // The last-synced time is written relative to now whenever the pane comes up again.
    Component.onCompleted: paneModel.refresh()
    Connections {
        target: pane.Window.window
        ignoreUnknownSignals: true
        function onActiveChanged() { paneModel.refresh() }
    }

    component Hairline: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.firm(Theme.edgeSubtle, Theme.increasedContrast)
    }
    component Wrapped: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        color: pane.secondInk
    }
    component Header: Row {
        id: header
        // The account's heading, as the settings search names it.
        readonly property string entry: "signin"
        property bool signedIn: false
        property string subtitle
        width: parent ? parent.width : 0
        spacing: 12
        AccountGlyph {
            anchors.verticalCenter: parent.verticalCenter
            signedIn: header.signedIn
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - 44 - 12
            spacing: 2
            Text {
                text: SettingsEntries.title("signin")
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCallout
                font.weight: Theme.weightSemibold
                color: Theme.textPrimary
            }
            Text {
                objectName: "accountSubtitle"
                width: parent.width
                text: header.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontBody
                color: pane.secondInk
            }
        }
    }
    // The account's last message, in accent ink; absent without one. Screen readers hear each new one.
    component ErrorLine: Row {
        id: errorLine
        objectName: "accountError"
        width: parent ? parent.width : 0
        visible: form.errorMessage.length > 0
        spacing: 6
        Accessible.role: Accessible.AlertMessage
        Accessible.name: form.errorMessage
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle"
            size: 11
            color: Theme.accentInk
        }
        Text {
            objectName: "accountErrorText"
            anchors.verticalCenter: parent.verticalCenter
            width: errorLine.width - 17
            text: form.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontFootnote
            color: Theme.accentInk
        }
    }

    // A card of the pane, inset 16 points; the current one fades in over the last.
    component Card: Item {
        id: card
        property bool current: false
        // The sign-in and signed-in cards are where the search's "signin" leads: their first field or
        // button takes the keys.
        property string entry
        default property alias body: inner.data
        width: parent ? parent.width : 0
        height: inner.implicitHeight + 32
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        Behavior on opacity {
            enabled: Theme.animate
            NumberAnimation { duration: 220; easing.type: Easing.InOutQuad }
        }
        CardSurface {
            anchors.fill: parent
            radius: 12
            glassSuppressed: true
        }
        Column {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
        }
    }

    Wrapped {
        objectName: "accountIntroduction"
        visible: paneModel.showsIntroduction
        text: qsTr("Sync your Quillmoor settings across your computers. Your preferences are saved securely in the cloud and appear automatically the next time you sign in elsewhere.")
    }

    // ---- the account card: the one for the account's state fades in over the last one.
    Item {
        id: cards
        width: pane.width
        height: paneModel.card === "signIn" ? signInCard.height
              : paneModel.card === "signedIn" ? signedInCard.height : unavailableCard.height
        Behavior on height {
            enabled: Theme.animate
            NumberAnimation { duration: 220; easing.type: Easing.InOutQuad }
        }

        Card {
            id: unavailableCard
            objectName: "accountUnavailableCard"
            current: paneModel.card === "unavailable"
            AccountNote {
                width: parent.width
                symbol: "person.crop.circle.badge.questionmark"
                text: qsTr("Accounts are not available in this build.")
            }
            // How a person with a backend of their own names it (the README's "Using an account").
            Text {
                objectName: "accountBackendHint"
                x: 23
                width: parent.width - x
                text: qsTr("To use an account backend you run, start Quillmoor with QUILLMOOR_ACCOUNT_BACKEND_URL "
                           + "and QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY set; the README's \u201cUsing an account\u201d "
                           + "tells how to keep them.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontFootnote
                color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
            }
        }

        Card {
            id: signInCard
            objectName: "accountSignInCard"
            entry: "signin"
            current: paneModel.card === "signIn"
            Header {
                subtitle: form.subtitle
            }
            // The e-mail step.
            Column {
                objectName: "accountEmailStep"
                visible: form.stepName !== "code"
                width: parent.width
                spacing: 10
                Wrapped {
                    font.pixelSize: Theme.fontFootnote
                    text: SettingsEntries.detail("signin")
                }
                Row {
                    width: parent.width
                    spacing: 10
                    AccountField {
                        id: emailField
                        objectName: "accountEmailField"
                        width: parent.width - sendButton.width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        placeholder: "name@example.com"
                        accessibleName: qsTr("Email")
                        symbol: "envelope"
                        text: form.email
                        onEdited: form.email = text
                        onSubmitted: form.send()
                    }
                    AccountPrimaryButton {
                        id: sendButton
                        objectName: "accountSendCode"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Send Code")
                        isLoading: form.busy
                        enabled: form.canSend
                        onClicked: form.send()
                    }
                }
            }
            // The code step.
            Column {
                objectName: "accountCodeStep"
                visible: form.stepName === "code"
                width: parent.width
                spacing: 10
                Wrapped {
                    objectName: "accountSentTo"
                    text: qsTr("We sent a sign-in code to %1.").arg(form.address)
                }
                Row {
                    width: parent.width
                    spacing: 10
                    AccountField {
                        id: codeField
                        objectName: "accountCodeField"
                        width: 160
                        anchors.verticalCenter: parent.verticalCenter
                        placeholder: "12345678"
                        accessibleName: qsTr("Sign-in code")
                        symbol: "number"
                        monospaced: true
                        text: form.code
                        onEdited: form.code = text
                        onSubmitted: form.verify()
                    }
                    AccountPrimaryButton {
                        objectName: "accountSignIn"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Sign In")
                        isLoading: form.busy
                        enabled: form.canVerify
                        onClicked: form.verify()
                    }
                    AccountQuietButton {
                        objectName: "accountDifferentEmail"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Use a Different Email")
                        hoverColor: Theme.textPrimary
                        enabled: form.canChangeEmail
                        onClicked: form.useDifferentEmail()
                    }
                }
            }
            ErrorLine {}
            Hairline {}
            Text {
                width: parent.width
                text: qsTr("Quillmoor works fully without an account.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontFootnote
                color: pane.secondInk
            }
        }

        Card {
            id: signedInCard
            objectName: "accountSignedInCard"
            entry: "signin"
            current: paneModel.card === "signedIn"
            Header {
                signedIn: true
                subtitle: form.address
            }
            Hairline {}
            Column {
                width: parent.width
                spacing: 8
                // The sync row: one element for screen readers, "Sync status" with its title and detail.
                Row {
                    id: syncRow
                    objectName: "accountSyncRow"
                    width: parent.width
                    spacing: 10
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Sync status")
                    Accessible.description: paneModel.accessibleValue
                    property string value: paneModel.accessibleValue
                    HoverHandler { onHoveredChanged: paneModel.refresh() }
                    readonly property color tint: paneModel.tint === "accent" ? Theme.accentInk : pane.tertiaryInk
                    Item {
                        width: 14
                        height: statusTitle.implicitHeight
                        Accessible.ignored: true
                        AccountSpinner {
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            visible: paneModel.syncing
                            running: paneModel.syncing
                            color: syncRow.tint
                        }
                        Symbol {
                            objectName: "accountSyncSymbol"
                            anchors.centerIn: parent
                            visible: !paneModel.syncing
                            name: paneModel.symbol.length > 0 ? paneModel.symbol : "pause.circle"
                            size: 12
                            color: syncRow.tint
                            Behavior on color {
                                enabled: Theme.animate
                                ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
                            }
                        }
                    }
                    Column {
                        width: syncRow.width - 24
                        spacing: 2
                        Accessible.ignored: true
                        Text {
                            id: statusTitle
                            objectName: "accountSyncTitle"
                            text: paneModel.title
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            font.weight: Theme.weightMedium
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "accountSyncDetail"
                            width: parent.width
                            text: paneModel.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontFootnote
                            color: pane.secondInk
                        }
                    }
                }
                Row {
                    spacing: 7
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.triangle.2.circlepath"
                        size: 10
                        color: pane.secondInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Your settings are available across your computers.")
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontFootnote
                        color: pane.secondInk
                    }
                }
            }
            ErrorLine {}
            AccountSyncNowButton {
                model: paneModel
            }
            Hairline {}
            Item {
                width: parent.width
                height: signOut.implicitHeight
                AccountQuietButton {
                    id: signOut
                    objectName: "accountSignOut"
                    anchors.right: parent.right
                    text: qsTr("Sign Out")
                    hoverColor: Theme.accentInk
                    enabled: form.canSignOut
                    onClicked: form.signOut()
                }
            }
        }
    }

    SettingsGroup {
        objectName: "accountSyncedSettings"
        visible: paneModel.showsGroups
        entry: "sync"
        footnote: ""
        Wrapped {
            text: paneModel.groupsLine
        }
    }

    SettingsGroup {
        objectName: "accountPrivacy"
        visible: paneModel.showsGroups
        title: qsTr("Privacy")
        Row {
            width: parent.width
            spacing: 10
            Symbol {
                name: "lock.shield"
                size: 12
                color: pane.tertiaryInk
            }
            Wrapped {
                width: parent.width - 22
                text: qsTr("Your files stay on this computer. Only your Quillmoor settings are synced.")
            }
        }
    }
}
