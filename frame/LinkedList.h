#pragma once

// Every manager keeps its objects in a doubly linked list of its own: head,
// tail and count in the manager, prev and next in each object. Objects are
// appended at the tail and removed during the update walk.

template <class T, class Count>
void appendToList(T*& head, T*& tail, Count& count, T* item)
{
    if (count == 0) {
        head = item;
    } else {
        item->prev = tail;
        tail->next = item;
    }
    tail = item;
    ++count;
}

// Takes the item out of the list and deletes it through its own
// unlinkAndDelete; returns the item that followed it, so a walk can go on.
template <class T, class Count>
T* removeFromList(T*& head, T*& tail, Count& count, T* item)
{
    T* following = item->next;
    if (!item->prev)
        head = following;
    if (!item->next)
        tail = item->prev;
    item->unlinkAndDelete();
    --count;
    return following;
}
