import type { ShellOperationFactory, ShellSession } from "../shell";

declare module "../shell" {
  interface ShellOperations {
    /** The application root's account deletion; absent outside the installed application. */
    delete_account: ((currentPassword: string) => Promise<unknown>) | undefined;
    /** Asks the application root to show the deletion status screen. */
    show_deletion_receipt: () => void;
  }
}

/** The account area's reach into the application root, which only the shell's session holds. */
export const account_operations: ShellOperationFactory = (core) => {
  const { links } = core as ShellSession;
  return {
    delete_account: links.current.onDeletion
      ? (currentPassword: string) => {
          const run = links.current.onDeletion;
          return run ? run(currentPassword) : Promise.resolve(undefined);
        }
      : undefined,
    show_deletion_receipt: () => links.current.onReceipt(),
  };
};
