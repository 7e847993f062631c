// A plain link from one object of a class to a peer whose life it does not control, made safe
// where the peer is of the same class: the peer notes who links to it, and whichever of the two
// dies first clears the link. One link per direction is tracked for a peer: a later link to
// the same peer in the same direction replaces the earlier one's tracking.
#pragma once

namespace nQVELX100 {

// The members of tOwner that make up one direction of links: the link as the interface sees
// it, the same peer when it is a tOwner, and the peer's note of who links to it this way.
template <class tOwner, class tPeer>
struct tTrackedLink {
    tPeer* tOwner::*peer;
    tOwner* tOwner::*peerOwner;
    tOwner* tOwner::*linkedBy;
};

// Links self to peer (null unlinks); `asOwner` is the peer as a tOwner, or null.
template <class tOwner, class tPeer>
void setTrackedLink(tOwner& self, tPeer* peer, tOwner* asOwner,
                    const tTrackedLink<tOwner, tPeer>& link) {
    tOwner*& tracked = self.*link.peerOwner;
    if (tracked != nullptr && tracked->*link.linkedBy == &self) tracked->*link.linkedBy = nullptr;
    self.*link.peer = peer;
    tracked = asOwner;
    if (tracked == nullptr) return;
    tOwner* earlier = tracked->*link.linkedBy;
    if (earlier != nullptr && earlier != &self && earlier->*link.peerOwner == tracked)
        earlier->*link.peerOwner = nullptr;
    tracked->*link.linkedBy = &self;
}

// Run by a dying self: the object that links to it this way drops its link, and self's own
// link in this direction goes.
template <class tOwner, class tPeer>
void dropTrackedLinks(tOwner& self, const tTrackedLink<tOwner, tPeer>& link) {
    tOwner* by = self.*link.linkedBy;
    if (by != nullptr && by->*link.peerOwner == &self) {
        by->*link.peer = nullptr;
        by->*link.peerOwner = nullptr;
    }
    setTrackedLink<tOwner, tPeer>(self, nullptr, nullptr, link);
}

}  // namespace nQVELX100
