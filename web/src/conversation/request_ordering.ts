// The conversation page's ordering aids: which reply or message may still change the page once
// the user has moved on.

/** Advances whenever the page's path changes: an action speaks only while its captured value is
 *  current, so a late failure never writes into a page the user has moved on from. */
export class ViewTicket {
  private count = 0;
  constructor(private path: string) {}
  route(path: string): void {
    if (path === this.path) return;
    this.path = path;
    this.count += 1;
  }
  capture(): number {
    return this.count;
  }
  isCurrent(value: number): boolean {
    return value === this.count;
  }
}

/** Orders detail reads: a read applies its reply only while no newer read or write started. */
export class ReadTicket {
  private count = 0;
  start(): number {
    this.count += 1;
    return this.count;
  }
  invalidate(): void {
    this.count += 1;
  }
  isCurrent(value: number): boolean {
    return value === this.count;
  }
}
