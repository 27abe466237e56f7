#include "app/wiring.h"

#include <optional>
#include <vector>

#include "compose/address_book.h"
#include "compose/composer.h"
#include "compose/pgp_actions.h"
#include "compose/table_editor.h"
#include "compose/tagline_adopt.h"
#include "frame/main_menu.h"
#include "frame/preference_editor.h"
#include "frame/setup_screens.h"
#include "msgbase/open_packet.h"
#include "packets/archiver_host.h"
#include "packets/hippo/hippo_packet.h"
#include "packets/open_request.h"
#include "packets/packet_list.h"
#include "packets/packet_menu.h"
#include "packets/packet_open.h"
#include "packets/omen/omen_packet.h"
#include "packets/qwk/qwk_packet.h"
#include "packets/reply_only.h"
#include "packets/select_mail_packet.h"
#include "reader/ansi_viewer.h"
#include "reader/area_list.h"
#include "reader/bulletin_list.h"
#include "reader/crosspost_tags.h"
#include "reader/file_requests.h"
#include "reader/message_entry.h"
#include "reader/new_files_list.h"
#include "reader/new_message_area.h"
#include "reader/offline_config.h"
#include "reader/omen_filter_lists.h"
#include "reader/preference_area_picker.h"
#include "reader/outbound_list.h"
#include "reader/reader_hooks.h"
#include "reader/save_to_file.h"
#include "reader/search_filter.h"
#include "reader/text_renderer.h"

namespace quillon::app {

namespace {

// The packet families and how their texts become display lines. Blue Wave
// is the message base's own family, QWK, OMEN and Hippo the packets'
// imports.
void wirePacketFamilies() {
    msgbase::OpenPacket& packet = msgbase::theOpenPacket();
    packet.setFactory(msgbase::FAMILY_BLUEWAVE, msgbase::makeBlueWavePacket);
    packet.setFactory(msgbase::FAMILY_QWK, packets::makeQwkPacket);
    packet.setFactory(msgbase::FAMILY_OMEN, packets::makeOmenPacket);
    packet.setFactory(msgbase::FAMILY_HIPPO, packets::makeHippoPacket);
    packet.setTextFormatter(&reader::textRenderer());
}

// The main menu's first entries lead to the packet list and to the
// "Select mail packet" list of reply-only mode, and to the setup.
void wireMainMenu() {
    frame::MainMenuActions& menu = frame::mainMenuActions();
    menu.packet_list = packets::runPacketList;
    menu.packet_information = packets::runPacketInformation;
    menu.setup = frame::runSetup;
}

// The setup's reach into the composer: the list of translation tables; and
// the preference editor with its packet chooser and area picker.
void wireSetup() {
    frame::SetupHooks& setup = frame::setupHooks();
    setup.translation_tables = [] { compose::selectTable(nullptr, nullptr); };
    setup.preferences = frame::preferenceMenu;
    setup.preference_packet = [] { return packets::selectMailPacket(packets::kSelectModeSetupFile); };
    setup.area_override_picker = reader::areaOverridePicker;
    setup.table_name = [](std::string& name) { return compose::selectTable(&name, nullptr); };
}

// What the packet list does with its choice: the life of one open packet,
// with the platform's programs and the screen's boxes around the archivers.
void wirePacketLife() {
    packets::PacketListHandlers& list = packets::packetListHandlers();
    list.open_packet = [](packets::PacketSelection& selection) {
        selection.opened = packets::openMailPacket(selection);
    };
    list.reply_only = [](const std::string& identifier) { packets::runReplyOnly(identifier); };
    packets::setOpeningSeams(&packets::programRunner(), &packets::archiverUi());
}

// The packet menu and the reply-only menu.
void wirePacketMenu() {
    packets::PacketMenuHooks& menu = packets::packetMenuHooks();
    menu.reading_area_list = [] { reader::readingAreaList(); };
    menu.outbound_mail = [] { reader::outboundMailList(0); };
    menu.new_message_in_chosen_area = [] { reader::newMessageInChosenArea(false); };
    menu.bulletin_list = [] { reader::bulletinList(); };
    menu.offline_configuration = reader::offlineConfiguration;
    reader::setOmenFilterMenu(reader::omenFilterMenu);
    menu.new_files = reader::showNewFiles;
    menu.file_requests = reader::editFileRequests;
}

// The composer's reach into the reading screens: the area picker of
// Alt-A, the crosspost selection and the preferences of an area.
void wireComposer() {
    compose::ComposerSeams& seams = compose::composerSeams();
    seams.pick_area = [](int current) {
        std::optional<reader::PickedArea> picked = reader::pickAreaFrom(current, 0);
        return picked ? picked->area : 0;
    };
    seams.crosspost_areas = [] {
        std::vector<int> areas;
        if (!reader::crosspostAreas()) return areas;
        areas = reader::crosspostTags().taggedAreas();
        reader::crosspostTags().close();
        return areas;
    };
    seams.select_area = reader::selectAreaTables;
}

// The reader screen's commands that reach beyond it.
void wireReader() {
    reader::ReaderHooks& reader = reader::readerHooks();
    reader.reply_to_sender = reader::replyToSender;
    reader.reply_to_addressee = reader::replyToAddressee;
    reader.reply_in_other_area = reader::replyInOtherArea;
    reader.netmail_reply = reader::netmailReply;
    reader.forward_message = reader::forwardMessage;
    reader.new_message_in_area = reader::newMessageInArea;
    reader.new_message_in_chosen_area = [] { reader::newMessageInChosenArea(true); };
    reader.show_own_reply = reader::showOwnReply;
    reader.outbound_mail = reader::outboundMailFromReader;
    reader.save_to_file = reader::saveShownMessage;
    reader.select_inbound_table = reader::selectActiveInboundTable;
    reader.select_outbound_table = reader::selectActiveOutboundTable;
    reader.view_ansi_file = reader::viewAnsiMessage;
    reader.beep = reader::terminalBeep;
    reader.reply_packet_settled = packets::ensureReplyPacketSettled;
    reader.adopt_tagline = compose::adoptTagline;
    reader.pgp_add_keys = compose::pgpAddKeysFromMessage;
    reader.setup_screens = frame::runSetup;
    reader.search_filter = reader::searchFilter;
    reader.address_book = [] { compose::editAddressBookEntry(); };
}

}  // namespace

void wireProgram() {
    wirePacketFamilies();
    wireMainMenu();
    wireSetup();
    wirePacketLife();
    wirePacketMenu();
    wireComposer();
    wireReader();
}

}  // namespace quillon::app
