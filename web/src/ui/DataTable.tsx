import type { ReactNode } from "react";

/** A scrolling table under one header row of column names; the rows are the children. */
export function DataTable({ columns, children }: { columns: readonly string[]; children: ReactNode }) {
  return (
    <div className="table-wrap">
      <table>
        <thead>
          <tr>
            {columns.map((column) => (
              <th key={column}>{column}</th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

/** A table of records: each cell carries its column's name (the narrow layout shows it beside the
 *  value), and one row with the given note stands in when there is no record. */
export function RecordTable<Item extends { id: string }>({
  columns,
  records,
  empty,
  cells,
}: {
  columns: readonly string[];
  records: readonly Item[];
  empty: string;
  cells: (record: Item) => readonly ReactNode[];
}) {
  return (
    <DataTable columns={columns}>
      {records.length === 0 ? (
        <tr>
          <td colSpan={columns.length}>{empty}</td>
        </tr>
      ) : (
        records.map((record) => (
          <tr key={record.id}>
            {cells(record).map((cell, index) => (
              <td key={columns[index]} data-label={columns[index]}>
                {cell}
              </td>
            ))}
          </tr>
        ))
      )}
    </DataTable>
  );
}
