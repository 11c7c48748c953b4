/** Orders replies of one kind that may arrive out of order: a reply is applied
 *  only when it was issued after the one shown, so an old /me reply never
 *  flips the role or the route back, and a reply issued before a drop (sign-out,
 *  expiry) never brings the dropped account back. */
export class SnapshotSequence {
  private issued = 0;
  private applied = 0;

  issue(): number {
    this.issued += 1;
    return this.issued;
  }

  /** True when the reply of `ticket` may be applied; it then becomes the newest. */
  accept(ticket: number): boolean {
    if (ticket <= this.applied) return false;
    this.applied = ticket;
    return true;
  }

  /** Refuses every reply issued so far. */
  drop(): void {
    this.applied = this.issued;
  }
}
