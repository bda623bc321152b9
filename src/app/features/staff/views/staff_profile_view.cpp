/*
 * Builds a scrolling page for one staff member and runs the owner's edit, deactivation and removal
 * from it. The constructor makes the header and the scroll area once; rebuild() then swaps the
 * scrolled content for a fresh widget tree made from shownMember(). The owner's actions are static
 * coroutines holding a QPointer, because the page can be destroyed while another route or a dialog
 * is open. After each wait they test that pointer, and the two that write also check that the
 * member is still stored. Both of those end in leave(), which shows a message and pops the page.
 */
#include "features/staff/views/staff_profile_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/navigations/route_request.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/staff_profile_parts.h"
#include "features/staff/views/staff_status_pill.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace corvela {

namespace {

// Shared by the danger zone and the confirmation dialog, so both give the same warning.
const QString kDeactivateText = QStringLiteral("Deactivating this staff member will revoke all system access immediately. "
                                               "Their historical data will remain archived.");
// The two button style sheets in buildContent() spell this colour out as #BA1A1A; change them
// together.
const QColor kDanger(0xBA, 0x1A, 0x1A);

QString noLongerStored(const QString &name) {
    return name + QStringLiteral(" is no longer on your staff. Nothing was changed.");
}

} // namespace

// The header is not part of rebuild(), so the Edit button depends on what isOwner() returns at
// construction, while the danger zone asks again at every rebuild.
StaffProfileView::StaffProfileView(StaffMember member, QWidget *parent) : QWidget(parent), opened_(std::move(member)) {
    setObjectName(QStringLiteral("StaffProfileView"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("profileHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 12, 8);
    auto *back = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), header);
    back->setObjectName(QStringLiteral("profileBack"));
    // The navigator is looked up at the click, not stored; outside a navigator the button does
    // nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto *nav = PhoneNavigator::of(this)) nav->pop();
    });
    auto *title = new QLabel(QStringLiteral("Staff Details"), header);
    title->setFont(phoneFont(18, 800));
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(back);
    row->addWidget(title, 1);
    if (AppData::isOwner()) {
        auto *editChip = new PhoneButton(QStringLiteral("Edit"), PhoneButton::Kind::Text, header);
        editChip->setObjectName(QStringLiteral("profileEdit"));
        // The QPointer goes in by value, so the coroutine keeps its own copy and can outlive both
        // this lambda and the page.
        connect(editChip, &QPushButton::clicked, this,
                [this] { fireAndForget(edit(QPointer<StaffProfileView>(this)), QStringLiteral("Editing a staff member")); });
        row->addWidget(editChip);
    } else {
        // Takes up room where the Edit button would be, so the stretching title does not run to
        // the right edge.
        row->addSpacing(40);
    }
    col->addWidget(header);

    scroll_ = staffScrollArea(this, QStringLiteral("profileScroll"));
    col->addWidget(scroll_, 1);
    // Must come after scroll_ is set, since rebuild() reads its scroll bar at once. On this first
    // run there is no old content to take out.
    rebuild();
}

// Returns a copy, which callers may hold across a wait. After a removal it still yields the opened
// member, so a result here is no proof that the member is stored; code that writes must ask
// stillStored() first.
StaffMember StaffProfileView::shownMember() const {
    if (auto stored = AppData::staff().byId(opened_.id)) return *stored;
    return opened_;
}

QString StaffProfileView::stars(double rating) {
    const int whole = int(std::floor(rating));
    // A remainder from 0.25 up gives a half star and never rounds up to a full one: 3.2 gives
    // FFFEE, while 3.6 and 3.9 both give FFFHE. From 5 up all are full, and a negative rating
    // gives EEEEE because no index matches.
    const bool half = rating - whole >= 0.25;
    QString out;
    for (int i = 0; i < 5; ++i) out += i < whole ? QLatin1Char('F') : (i == whole && half ? QLatin1Char('H') : QLatin1Char('E'));
    return out;
}

void StaffProfileView::rebuild() {
    // Read before the swap, because setWidget() puts the scroll bar back to 0.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // Taken out first because setWidget() would delete the old content on the spot. With
    // deleteLater() a button inside it can still be delivering the signal that led to this
    // rebuild.
    QWidget *old = scroll_->takeWidget();
    if (old) old->deleteLater();
    scroll_->setWidget(buildContent(shownMember()));
    // The bar clamps the value, so shorter content ends up scrolled to its bottom.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Returns a tree without a parent; setWidget() in rebuild() takes ownership of it. The member may
// be a temporary that is gone after the call, so click handlers must copy what they need from it.
QWidget *StaffProfileView::buildContent(const StaffMember &m) {
    const CentredColumn frame = centredColumn(720, {16, 8, 16, 32}, 16);
    QWidget *content = frame.content;
    content->setObjectName(QStringLiteral("profileContent"));
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;

    // Summary.
    auto *summary = new ProfileCard(column);
    summary->setObjectName(QStringLiteral("profileSummary"));
    auto *sCol = new QVBoxLayout(summary);
    sCol->setContentsMargins(20, 24, 20, 20);
    sCol->setSpacing(8);
    sCol->addWidget(new InitialsAvatar(m.name, 72, summary), 0, Qt::AlignHCenter);
    auto *name = new QLabel(m.name, summary);
    name->setObjectName(QStringLiteral("profileName"));
    name->setFont(phoneFont(22, 800));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    auto *line = new QLabel(m.profileLine(), summary);
    line->setObjectName(QStringLiteral("profileLine"));
    line->setFont(phoneFont(14));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    line->setAlignment(Qt::AlignCenter);
    sCol->addWidget(name);
    sCol->addWidget(line);
    // Worked out from the member together with the store's attendance records, not from the stored
    // status alone. It is fixed at build time: the pill changes only with the next rebuild().
    const StaffStatus shown = shownStaffStatus(m, onShiftNow({m}, AppData::staff().attendance()));
    sCol->addWidget(new StaffStatusPill(shown, summary), 0, Qt::AlignHCenter);
    sCol->addSpacing(8);
    sCol->addWidget(new ContactGrid({{QStringLiteral("Email Address"), m.email, 0xE0BE},
                                     {QStringLiteral("Phone Number"), m.phone, 0xE0CD},
                                     {QStringLiteral("Work Location"), m.workLocation, 0xE55F},
                                     {QStringLiteral("Joined Date"), m.joinedDate, phoneGlyphs::kCalendar}},
                                    summary));
    col->addWidget(summary);

    // Rating and reliability.
    auto *metrics = new ResponsiveRow(460, column);
    metrics->add(new MetricCard(QStringLiteral("Performance Rating"),
                                new RatingContent(m.performanceRating, stars(m.performanceRating)), metrics));
    // The cast drops the fraction instead of rounding, so 97.9 is passed on as 97.
    metrics->add(new MetricCard(QStringLiteral("Shift Reliability"),
                                new ReliabilityContent(int(m.shiftReliability), m.reliabilityLabel, m.reliabilityNote),
                                metrics));
    col->addWidget(metrics);

    // Attendance.
    auto *attendance = new ProfileCard(column);
    attendance->setObjectName(QStringLiteral("profileAttendance"));
    auto *aCol = new QVBoxLayout(attendance);
    aCol->setContentsMargins(20, 20, 20, 20);
    aCol->setSpacing(10);
    auto *aHead = new QHBoxLayout;
    auto *aTitles = new QVBoxLayout;
    auto *aTitle = new QLabel(QStringLiteral("Recent Attendance"), attendance);
    aTitle->setFont(phoneFont(17, 800));
    auto *aSub = new QLabel(QStringLiteral("Past 7 working days history"), attendance);
    aSub->setFont(phoneFont(13));
    aSub->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    aTitles->addWidget(aTitle);
    aTitles->addWidget(aSub);
    aHead->addLayout(aTitles, 1);
    auto *logs = new PhoneButton(QStringLiteral("View Full Logs"), PhoneButton::Kind::Text, attendance);
    logs->setObjectName(QStringLiteral("profileViewLogs"));
    // Copied for the click handler, which runs long after the member reference has ended. QList
    // shares its data, so the copy is cheap, and the log page gets the same records as the rows
    // below.
    const QList<AttendanceLog> records = m.attendance;
    connect(logs, &QPushButton::clicked, this, [this, records] {
        if (auto *nav = PhoneNavigator::of(this))
            nav->open(RouteRequests::staffAttendanceHistory(
                RouteMap().set(QStringLiteral("logs"), records).set(QStringLiteral("title"), QStringLiteral("Attendance Logs"))));
    });
    aHead->addWidget(logs, 0, Qt::AlignTop);
    aCol->addLayout(aHead);
    // With an empty list the loop below adds no rows, so this label keeps the card from showing a
    // bare heading.
    if (records.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No attendance records yet"), attendance);
        none->setObjectName(QStringLiteral("profileNoAttendance"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        aCol->addWidget(none);
    }
    for (const AttendanceLog &record : records) aCol->addWidget(new AttendanceRow(record, attendance));
    col->addWidget(attendance);

    if (AppData::isOwner()) {
        auto *danger = new QFrame(column);
        danger->setObjectName(QStringLiteral("profileDangerZone"));
        // The id selector keeps the background and border on the frame itself; without it the
        // labels and buttons inside would inherit them. HexArgb is needed because the plain colour
        // name drops the alpha.
        danger->setStyleSheet(QStringLiteral("#profileDangerZone { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                  .arg(withAlpha(QColor(0xFF, 0xDA, 0xD6), 0.1).name(QColor::HexArgb),
                                       withAlpha(kDanger, 0.2).name(QColor::HexArgb)));
        auto *dCol = new QVBoxLayout(danger);
        dCol->setContentsMargins(20, 20, 20, 20);
        dCol->setSpacing(10);
        // The glyph has its own label because it needs the icon font, while the heading uses the
        // text font.
        auto *dTitle = new QLabel(glyph(0xE002) + QStringLiteral(" "), danger);
        dTitle->setFont(phoneIconFont(22));
        dTitle->setStyleSheet(QStringLiteral("color: %1;").arg(kDanger.name()));
        auto *dHeading = new QLabel(QStringLiteral("Caution: Employee Status"), danger);
        dHeading->setFont(phoneFont(16, 800));
        dHeading->setStyleSheet(QStringLiteral("color: %1;").arg(kDanger.name()));
        auto *dHead = new QHBoxLayout;
        dHead->addWidget(dTitle);
        dHead->addWidget(dHeading, 1);
        dCol->addLayout(dHead);
        auto *dText = new QLabel(kDeactivateText, danger);
        dText->setWordWrap(true);
        dText->setFont(phoneFont(13));
        dCol->addWidget(dText);
        auto *deactivate = new QPushButton(QStringLiteral("Deactivate Staff"), danger);
        deactivate->setObjectName(QStringLiteral("profileDeactivate"));
        deactivate->setCursor(Qt::PointingHandCursor);
        deactivate->setStyleSheet(QStringLiteral("QPushButton { background: #BA1A1A; color: white; border: none;"
                                                 " border-radius: 22px; min-height: 44px; font-weight: 800; }"));
        auto *remove = new QPushButton(QStringLiteral("Remove Staff"), danger);
        remove->setObjectName(QStringLiteral("profileRemove"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #BA1A1A; border: 1px solid"
                                             " #BA1A1A; border-radius: 22px; min-height: 44px; font-weight: 800; }"));
        connect(deactivate, &QPushButton::clicked, this, [this] {
            fireAndForget(confirmDeactivate(QPointer<StaffProfileView>(this)), QStringLiteral("Deactivating a staff member"));
        });
        connect(remove, &QPushButton::clicked, this, [this] {
            fireAndForget(confirmDelete(QPointer<StaffProfileView>(this)), QStringLiteral("Removing a staff member"));
        });
        dCol->addWidget(deactivate);
        dCol->addWidget(remove);
        col->addWidget(danger);
    }
    // Takes up spare height, so that on a tall window the cards stay at the top at their own size.
    col->addStretch(1);
    return content;
}

// Starts the form from the stored copy, not from what the page opened with.
QCoro::Task<void> StaffProfileView::edit(QPointer<StaffProfileView> self) {
    PhoneNavigator *nav = self ? PhoneNavigator::of(self) : nullptr;
    if (!nav) co_return;
    auto pushing = nav->push(RouteRequests::staffAdd(self->shownMember()));
    co_await pushing;
    // The push hands back nothing that is used here; the rebuild looks the member up again and so
    // shows whatever has been saved meanwhile.
    if (self) self->rebuild();
}

// When this returns false the page has already shown its message and may be popped, so the caller
// must return without doing more.
bool StaffProfileView::stillStored(const StaffMember &m) {
    if (AppData::staff().byId(m.id)) return true;
    leave(noLongerStored(m.name));
    return false;
}

void StaffProfileView::leave(const QString &message) {
    PhoneNavigator *nav = PhoneNavigator::of(this);
    // The message is hosted by the navigator so that it outlasts this page, which is about to be
    // popped. Without a navigator the page stays and hosts it itself.
    QWidget *host = nav ? static_cast<QWidget *>(nav) : this;
    SnackBar::show(host, message);
    // Pops only when this page is the current one; otherwise the pop would close a different page
    // lying above it. This comes last, as the page may not survive it.
    if (nav && nav->currentPage() == this) nav->pop();
}

QCoro::Task<void> StaffProfileView::confirmDeactivate(QPointer<StaffProfileView> self) {
    if (!self) co_return;
    QString text = kDeactivateText;
    // The extra paragraph is added only when there is a note for this member and the current
    // attendance.
    if (const auto note = onShiftDeactivationNote(self->shownMember(), AppData::staff().attendance()))
        text += QStringLiteral("\n\n") + *note;
    auto asking = PhoneAlertDialog::ask(self, QStringLiteral("Deactivate staff member?"), text,
                                        QStringLiteral("Deactivate"), true);
    const bool yes = co_await asking;
    // The answer alone is not enough: the page can go away while the dialog is open, and the lines
    // below use it.
    if (!yes || !self) co_return;
    // Read again after the dialog, because the whole record is passed to update() and a copy taken
    // earlier could put back old values of other fields.
    StaffMember m = self->shownMember();
    if (!self->stillStored(m)) co_return;
    m.deactivated = true;
    // Set along with the flag, so the stored record of a deactivated member does not go on saying
    // that they are on shift.
    m.status = StaffStatus::offShift;
    AppData::staff().update(m);
    self->leave(m.name + QStringLiteral(" has been deactivated"));
}

QCoro::Task<void> StaffProfileView::confirmDelete(QPointer<StaffProfileView> self) {
    if (!self) co_return;
    // Used only for the dialog's wording; the removal below works from a fresh look-up.
    const StaffMember shown = self->shownMember();
    auto asking = PhoneAlertDialog::ask(self, QStringLiteral("Remove this staff member?"),
                                        shown.name + QStringLiteral(" will be permanently removed from your team."),
                                        QStringLiteral("Remove"), true);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    const StaffMember m = self->shownMember();
    // The member may have been removed elsewhere while the dialog was open. The page then leaves
    // with the "no longer on your staff" message instead of claiming this removal.
    if (!self->stillStored(m)) co_return;
    AppData::staff().remove(m.id);
    self->leave(m.name + QStringLiteral(" removed"));
}

} // namespace corvela
